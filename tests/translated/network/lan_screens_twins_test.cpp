// The LAN screens' and widgets' twin table, as the screens' differential
// target lays it but unperturbed: every case runs through its native row and
// the network set's translation over two copies of one state, and the two
// agree on the answer, the bytes written, the calls out and the draws, but
// for what a ruling names. The target perturbs these states; this runs each
// as the table holds it, so a translation that reads a neighbouring field
// of a record the table fills shows here without a fuzz run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../../lan/lan_rig.h"
#include "support/lan_screens_named_seeds.h"
#include "support/lan_screens_twin_cases.h"
#include "support/lan_screens_twin_rig.h"
#include "support/lan_screens_twin_rulings.h"
#include "support/guest_ranges.h"
#include "support/twin_recorded.h"

namespace velora::test {
namespace {

using test_support::LanScreensTwinRig;
using test_support::TwinCase;

std::vector<TwinCase> g_cases;

void screens_table() {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    ASSERT_FALSE(g_cases.empty());
    for (const TwinCase& c : g_cases) {
        const LanScreensTwinRig::Laid laid = rig.lay(c, nullptr, 0);
        char routine[16];
        std::snprintf(routine, sizeof routine, "%06X", c.routine);
        EXPECT_EQ(rig.compare(c, laid), "") << routine << " \"" << c.name << "\"";
    }
}

// A call recorded from a flow meets none of the fixture's host objects:
// each list and menu its native run meets is set up again over the laid
// record, holding its copy of the table the record names, as the flow's
// object took it at the list's set-up. Laid so, the list and menu draws
// (markers and sprite rows read from that copy) answer as the translations
// do, which read the table itself; made anew with no copy, the native draw
// refuses the first marker it looks up.
void recorded_draws() {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    std::size_t drawn = 0;
    for (const TwinCase& c : g_cases) {
        if (c.routine != 0x48DDA0 && c.routine != 0x4ED3E0) continue;
        ++drawn;
        const LanScreensTwinRig::Laid laid = rig.lay(c, nullptr, 0);
        char routine[16];
        std::snprintf(routine, sizeof routine, "%06X", c.routine);
        EXPECT_EQ(rig.compare(c, laid, true), "") << routine << " \"" << c.name << "\"";
        // The list's copy is the table its record names: the ruling of a
        // copy that differs does not hold.
        for (const test_support::ScreensTwinRuling* r : rig.rulings_held(c, laid, true))
            EXPECT_NE(r->applies, &test_support::lan_screens_twin_rulings_detail::tables_differ_for_rows_shown)
                << routine << " \"" << c.name << "\"";
    }
    EXPECT_GE(drawn, 4u);
}

TEST(LanScreensTwins, ARecordedListDrawMeetsItsListSetUpOverTheTableItsRecordNames) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        recorded_draws();
        return;
    }
    const auto r = lan_test::child("LanScreensTwinsChild.ARecordedListDrawMeetsItsListSetUpOverTheTableItsRecordNames");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreensTwinsChild, ARecordedListDrawMeetsItsListSetUpOverTheTableItsRecordNames) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    recorded_draws();
}

// A flow's call as the screens' target lays it: its runs in the rig's
// writable windows, over the fixture's bytes undone, with the answer's mask
// and body of the routine's table cases.
std::optional<TwinCase> recorded_case(LanScreensTwinRig& rig, const char* file, std::string& name) {
    const char* source = std::getenv("VLR_SOURCE_DIR");
    if (source == nullptr) return std::nullopt;
    const auto call = test_support::read_recorded_twin(
        (std::filesystem::path(source) / "fuzz/recorded/lan_screens" / file).string());
    if (!call) return std::nullopt;
    name = file;
    TwinCase c{name.c_str(), call->routine, call->self, call->args, {}, {}, 0, 0xFFFFFFFF, 0, {}};
    const platform::PcRaceMemory& m = rig.memory();
    for (const test_support::TwinBytes& b : call->placed)
        for (std::size_t i = 0; i < b.bytes.size();) {
            const auto* r = m.find(b.at + static_cast<std::uint32_t>(i), 1);
            if (r == nullptr || !r->writable) {
                ++i;
                continue;
            }
            const std::size_t end = static_cast<std::size_t>(
                std::min<std::uint64_t>(b.bytes.size(), std::uint64_t{r->base} + r->length - b.at));
            c.placed.push_back(test_support::TwinBytes::raw(
                b.at + static_cast<std::uint32_t>(i), std::vector<std::uint8_t>(b.bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                                                                b.bytes.begin() + static_cast<std::ptrdiff_t>(end))));
            i = end;
        }
    c.placed.insert(c.placed.begin(), rig.before_fixture().begin(), rig.before_fixture().end());
    for (const TwinCase& t : g_cases)
        if (t.routine == c.routine) {
            c.mask = t.mask;
            c.bulk = t.bulk;
            if (c.args.size() > t.args.size()) c.args.resize(t.args.size());
            break;
        }
    return c;
}

// A flow's room lies in the module's heap where the rig's scratch block
// does, so a scratch op of an input can land on its class word. A call the
// flow made through the object's class table keeps that word, as a
// fixture's screen does: the guest room's control, its class word's low
// byte moved to 0x14, would call the room's suspend for its label refresh
// and its destructor for its input query. A call that its class table does
// not name (the destructor proper, which the deleting destructor calls by
// address) and a call laid as a table's case leave the word to the input.
void recorded_class_words() {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    struct Row {
        const char* file;
        std::uint32_t over;  // the object's class word, from the scratch block
        bool recorded, kept;
    };
    const Row rows[] = {{"4C8360_0.twin", 0x100, true, true},
                        {"4C8360_0.twin", 0x100, false, false},
                        {"4C8B90_0.twin", 0x180, true, false}};
    for (const Row& row : rows) {
        std::string name;
        const std::optional<TwinCase> c = recorded_case(rig, row.file, name);
        ASSERT_TRUE(c.has_value()) << row.file;
        const std::uint8_t ops[] = {2, static_cast<std::uint8_t>(row.over), static_cast<std::uint8_t>(row.over >> 8), 0x14};
        const LanScreensTwinRig::Laid laid = rig.lay(*c, ops, sizeof ops, row.recorded);
        ASSERT_EQ(laid.self, rig.base() + row.over) << row.file;
        EXPECT_EQ(laid.keeps_class, row.kept) << row.file << (row.recorded ? ", recorded" : ", as a table's case");
        if (!row.kept || !row.recorded) continue;
        EXPECT_EQ(laid.class_word, 0x5C9A28u) << row.file;
        EXPECT_EQ(rig.compare(*c, laid, true), "") << row.file;
    }
    // A flow's guest room whose class table the flow built in the module's
    // heap, so that only the call's own bytes lay it: its draw was called
    // through that table and keeps its object, which an op on the object
    // word (its second byte to 01) would move off the room onto another
    // record's bytes. Laid as a table's case, the op moves it.
    for (const bool recorded : {true, false}) {
        std::string name;
        const std::optional<TwinCase> c = recorded_case(rig, "4C8D00_2.twin", name);
        ASSERT_TRUE(c.has_value());
        const std::uint8_t ops[] = {1, 0, 1, 0x01};
        const LanScreensTwinRig::Laid laid = rig.lay(*c, ops, sizeof ops, recorded);
        EXPECT_EQ(laid.keeps_class, recorded);
        EXPECT_EQ(laid.self == c->self, recorded) << std::hex << laid.self;
        if (recorded) {
            EXPECT_EQ(rig.compare(*c, laid, true), "");
        }
    }
}

TEST(LanScreensTwins, ARecordedCallThroughItsObjectsClassTableKeepsTheClassWord) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        recorded_class_words();
        return;
    }
    const auto r = lan_test::child("LanScreensTwinsChild.ARecordedCallThroughItsObjectsClassTableKeepsTheClassWord");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreensTwinsChild, ARecordedCallThroughItsObjectsClassTableKeepsTheClassWord) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    recorded_class_words();
}

// Each input starts from the state the one before it started from. A
// native row the rig runs for itself outside a comparison (a recorded
// list's set-up again over its laid record) may refuse; the module's call
// depth it raised comes down all the same, or every later run would keep
// the windows the runs before it mapped. The message box taken down over a
// record the map does not hold whole (the native row refuses, the
// translation answers: ruled) answers alike after such a refusal as alone.
void one_input_after_another() {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    std::string name;
    const std::optional<TwinCase> box = recorded_case(rig, "492B70_0.twin", name);
    ASSERT_TRUE(box.has_value());
    const std::vector<std::uint8_t> ops = {
        0x4e, 0x36, 0x9b, 0x9b, 0x9b, 0x9b, 0x81, 0xf4, 0x48, 0x00, 0x76, 0x65, 0x6c, 0x6f, 0x72, 0x61, 0x36, 0x70,
        0x6c, 0x61, 0x74, 0x66, 0x6f, 0x72, 0x28, 0xae, 0x83, 0x35, 0x6d, 0x00, 0x80, 0x27, 0xc1, 0xae, 0x7e, 0xf6,
        0x00, 0x7e, 0x1b, 0x27, 0xc1, 0x00, 0x00, 0x00, 0xae, 0x00, 0x7e, 0x4a, 0x1b, 0x27, 0xc1, 0x00, 0x7e, 0x4a,
        0x7e, 0x7f, 0x83, 0x7d, 0x7e, 0x1b, 0x01, 0x1b, 0x82, 0x83, 0x7e, 0xf6, 0x00};
    const LanScreensTwinRig::Laid laid = rig.lay(*box, ops.data(), ops.size(), true);
    const std::string alone = rig.compare(*box, laid, true);
    EXPECT_EQ(alone, "");
    EXPECT_ANY_THROW(rig.native(0x48E490, 0xFFFFFF00u));
    EXPECT_EQ(rig.depth(), 0u);
    EXPECT_EQ(rig.compare(*box, laid, true), alone);
}

TEST(LanScreensTwins, AnInputMeetsTheStateTheInputBeforeItMetWhateverThatDid) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        one_input_after_another();
        return;
    }
    const auto r = lan_test::child("LanScreensTwinsChild.AnInputMeetsTheStateTheInputBeforeItMetWhateverThatDid");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreensTwinsChild, AnInputMeetsTheStateTheInputBeforeItMetWhateverThatDid) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    one_input_after_another();
}

// A ruling of bytes lets differ only what it lists: each lists some, and
// the rig compares every other byte and the heap's blocks (unless the
// ruling names them too). A ruling held only where one run refused names
// no bytes: neither run's bytes are compared there.
TEST(LanScreensTwinRulings, EachRulingOfBytesListsThem) {
    namespace ts = test_support;
    for (const ts::ScreensTwinRuling& r : ts::kScreensTwinRulings) {
        SCOPED_TRACE(testing::Message() << std::hex << r.routine << ": " << r.reason);
        if ((r.what & ts::kScreensRuledBytes) != 0) {
            EXPECT_TRUE(r.bytes_length != 0 || r.bytes_of != nullptr) << "a ruling of bytes that lists none";
        }
        if (r.native_refuses || r.translation_refuses) {
            EXPECT_EQ(r.what & ts::kScreensRuledBytes, 0u) << "a ruling held on a refusal that names bytes";
        }
        if (r.heap_blocks) { EXPECT_NE(r.what & ts::kScreensRuledBytes, 0u) << "heap blocks without bytes"; }
    }
    // The message box measured in another style lets its more-below byte
    // differ and no other; a label's text over the label its three fields.
    std::vector<std::uint8_t> box(0x2000), flags(0x100), read_only(0x100);
    platform::PcRaceMemory m;
    constexpr std::uint32_t kBox = 0x0E000000;
    m.map(kBox, box.data(), box.size());
    m.map(0x65E000, flags.data(), flags.size());
    m.map_const(0x65E100, read_only.data(), read_only.size());
    m.put8(kBox + 0x1322, 1);
    m.put32(kBox + 0x70 + 0x4D4 + 0x450, 3);  // the message widget's font
    std::vector<std::pair<std::uint32_t, std::uint32_t>> bytes;
    const auto seen = [&](std::uint32_t at, std::uint32_t n) { bytes.push_back({at, n}); };
    EXPECT_FALSE(ts::lan_screens_twin_ruled_bytes({0x492FB0, kBox, nullptr, 0, &m}, seen));
    EXPECT_EQ(bytes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x65E014, 1}}));
    // In font 9 nothing is ruled.
    bytes.clear();
    m.put32(kBox + 0x70 + 0x4D4 + 0x450, 9);
    ts::lan_screens_twin_ruled_bytes({0x492FB0, kBox, nullptr, 0, &m}, seen);
    EXPECT_TRUE(bytes.empty());
    // A label whose text starts at its own length word (+24).
    bytes.clear();
    m.put8(kBox + 24, 'a');
    const std::uint32_t text[1] = {kBox + 24};
    ts::lan_screens_twin_ruled_bytes({0x4EDD50, kBox, text, 1, &m}, seen);
    EXPECT_EQ(bytes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                         {kBox + 16, 4}, {kBox + 24, 4}, {kBox + 36, 100}}));
    // The host list's fill over a negative host count: its list's words and
    // the block the heap's first fit gives the one row the native adds
    // (past a free block too small for a row), with the heap's blocks.
    platform::GuestHeap heap(0x0E100000, 0x10000);
    heap.map(m);
    const std::uint32_t small = heap.alloc(1000), kept = heap.alloc(16);
    heap.free(small);
    std::vector<std::uint8_t> count(4);
    m.map(0x659930, count.data(), count.size());
    m.put32(0x659930, 0xFFFFFFFFu);
    bytes.clear();
    ts::ScreensRulingInput fill{0x4C6860, kBox, nullptr, 0, &m};
    fill.heap = &heap;
    EXPECT_TRUE(ts::lan_screens_twin_ruled_bytes(fill, seen));
    EXPECT_EQ(bytes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kBox + 7552, 12}, {kept + 16, 1504}}));
}

// Each seed the screens' target is given over one named case picks that
// case: its index holds the routine and the name it was made for.
TEST(LanScreensTwins, EachNamedSeedPicksTheCaseItWasMadeFor) {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    for (const test_support::LanScreensNamedSeed& s : test_support::kLanScreensNamedSeeds) {
        SCOPED_TRACE(s.seed);
        ASSERT_LT(s.index, g_cases.size());
        EXPECT_EQ(g_cases[s.index].routine, s.routine);
        EXPECT_STREQ(g_cases[s.index].name, s.case_name);
        EXPECT_EQ(test_support::lan_screens_seed_case(s.seed), s.index);
    }
    EXPECT_THROW(test_support::lan_screens_seed_case("no such seed"), std::logic_error);
}

// The field routines of the table, one case each through its native row
// on the rig's module, with the call's whole guest difference: the rig
// compares the two halves over the module's memory, which a write both
// make alike would pass. The record lies in the scratch block the module's
// heap gave the rig (its +0x100); every other byte of the module but the
// frames (the guest stack and the native scratch) stays. A record the case
// places as zeros holds 0xA5 here, so that a setter's word and a write
// beside it show.
using Laid = LanScreensTwinRig::Laid;
struct FieldRow {
    const char* name;
    test_support::GuestWrites (*writes)(std::uint32_t rec, const Laid& laid);
    bool filled = true;  // false: the record's zeros are links the routine walks
};
constexpr std::uint32_t kAllocationStack = 0x7B1194;  // four slots, then the count at +44
const FieldRow kFieldRows[] = {
    {"word +4 set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec + 4, 5); }},
    {"flag bit read", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    {"word +32 set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec + 32, 7); }},
    {"words +36 +40 set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec + 36, 7).u32(rec + 40, 9); }},
    {"words +1116 +1120 set",
     [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec + 1116, 7).u32(rec + 1120, 9); }},
    {"word +44 set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec + 44, 7); }},
    // The destructors leave the last class word of their chain.
    {"table word set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec, 0x5C18C8); }},
    {"words +52 +56 set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec + 52, 7).u32(rec + 56, 9); }},
    {"table word set again", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec, 0x5C18C8); }},
    {"nothing to do", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    {"word +136 set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec + 136, 7); }},
    {"first word set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u32(rec, 7); }},
    {"bar flags cleared", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u8(rec + 0x30, 0).u8(rec + 0x31, 0); }},
    {"bar released", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u8(rec + 0x30, 0).u8(rec + 0x31, 0); }},
    {"bar flag set", [](std::uint32_t rec, const Laid&) { return test_support::GuestWrites().u8(rec + 0x31, 1); }},
    {"the object itself", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    // Pushed over two slots held: the third slot and the count.
    {"state pushed",
     [](std::uint32_t, const Laid&) { return test_support::GuestWrites().u32(kAllocationStack + 8, 0x55).u32(kAllocationStack + 44, 3); }},
    {"state popped", [](std::uint32_t, const Laid&) { return test_support::GuestWrites().u32(kAllocationStack + 44, 1); }},
    {"vectors added",
     [](std::uint32_t rec, const Laid&) {
         return test_support::GuestWrites().f32(rec, 1.5f + 0.5f).f32(rec + 4, -2.0f + 4.0f).f32(rec + 8, 3.25f - 1.0f);
     }},
    {"vector scaled",
     [](std::uint32_t rec, const Laid&) {
         return test_support::GuestWrites().f32(rec, 0.5f * 2.5f).f32(rec + 4, 4.0f * 2.5f).f32(rec + 8, -1.0f * 2.5f);
     }},
    // From (10, 20) to (50, -10) in 4: the target, the steps and the
    // moving byte.
    {"motion towards a point",
     [](std::uint32_t rec, const Laid&) {
         return test_support::GuestWrites()
             .f32(rec + 0x0C, 50.0f)
             .f32(rec + 0x10, -10.0f)
             .f32(rec + 0x18, (50.0f - 10.0f) / 4.0f)
             .f32(rec + 0x1C, (-10.0f - 20.0f) / 4.0f)
             .u8(rec + 0x24, 1);
     }},
    {"course open", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    // The bar placed at (10, 20) at once (its position and target; its
    // steps 0 already), its width and layer; its flags +0x31 and +0x30 as
    // the bar held them.
    {"bar placed",
     [](std::uint32_t, const Laid& l) {
         return test_support::GuestWrites()
             .f32(l.self + 0x00, 10.0f)
             .f32(l.self + 0x04, 20.0f)
             .f32(l.self + 0x0C, 10.0f)
             .f32(l.self + 0x10, 20.0f)
             .u32(l.self + 0x28, 100);
     }},
    {"bar drawn", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    {"group grade", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    {"new race", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    {"text scrolled", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    {"menu row released", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    {"panel's message scrolled", [](std::uint32_t, const Laid&) { return test_support::GuestWrites(); }},
    // The preview picture's resource (+1224) reset: no sprite (+0x08 -1),
    // its words +0x28 and +0x2C 0.
    {"room resource reset",
     [](std::uint32_t rec, const Laid&) {
         return test_support::GuestWrites().u32(rec + 1224 + 0x08, 0xFFFFFFFF).u32(rec + 1224 + 0x28, 0).u32(rec + 1224 + 0x2C, 0);
     }},
    // The row's destructor: its text widget (+0x150) down to the base class
    // word; its two UI resources hold no sprite already.
    {"choice row released", [](std::uint32_t, const Laid& l) { return test_support::GuestWrites().u32(l.self + 0x150, 0x5C18C8); },
     false},
    // The row linked after the record: its next word.
    {"choice row linked", [](std::uint32_t rec, const Laid& l) { return test_support::GuestWrites().u32(rec + 8, l.args[0]); },
     false},
    {"menu row linked", [](std::uint32_t rec, const Laid& l) { return test_support::GuestWrites().u32(rec + 8, l.args[0]); },
     false},
};

void field_rows() {
    LanScreensTwinRig rig(+[](LanScreensTwinRig& r) { g_cases = test_support::lan_screens_twin_cases(r); });
    const std::uint32_t rec = test_support::twin_resolve(test_support::twin(0x100), rig.base());
    for (const FieldRow& row : kFieldRows) {
        const TwinCase* c = nullptr;
        for (const TwinCase& t : g_cases)
            if (std::string(t.name) == row.name) {
                c = &t;
                break;
            }
        ASSERT_NE(c, nullptr) << row.name;
        platform::lan::map_state(rig.context(), platform::lan::state(rig.context()));
        const LanScreensTwinRig::Laid laid = rig.lay(*c, nullptr, 0);
        test_support::twin_place(laid.placed, rig.base(), rig.memory());
        for (const test_support::TwinBytes& b : laid.placed)
            if (row.filled && std::all_of(b.bytes.begin(), b.bytes.end(), [](std::uint8_t v) { return v == 0; }))
                for (std::uint32_t i = 0; i < b.bytes.size(); ++i)
                    rig.memory().put8(test_support::twin_resolve(b.at, rig.base()) + i, 0xA5);
        const auto diff = test_support::GuestDiff::writable_but(rig.memory(), platform::lan::kScratchBase,
                                                                platform::lan::kScratchTop - platform::lan::kScratchBase);
        rig.native(c->routine, laid.self, laid.args);
        EXPECT_TRUE(diff.wrote(row.writes(rec, laid))) << row.name;
    }
}

TEST(LanScreensTwins, EachFieldRoutinesNativeRowStatesItsWholeDifference) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        field_rows();
        return;
    }
    const auto r = lan_test::child("LanScreensTwinsChild.EachFieldRoutinesNativeRowStatesItsWholeDifference");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreensTwinsChild, EachFieldRoutinesNativeRowStatesItsWholeDifference) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    field_rows();
}

// The native half is the native row only while VLR_NET_TR names nothing:
// under a list the table runs in a child that names none.
TEST(LanScreensTwins, TheNativeRowsAndTheTranslationsAnswerTheTableAlike) {
    if (platform::lan::parse_bypass(std::getenv("VLR_NET_TR")).empty()) {
        screens_table();
        return;
    }
    const auto r = lan_test::child("LanScreensTwinsChild.TheNativeRowsAndTheTranslationsAnswerTheTableAlike");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreensTwinsChild, TheNativeRowsAndTheTranslationsAnswerTheTableAlike) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    screens_table();
}

}  // namespace
}  // namespace velora::test
