#include "runtime/object_overlays.h"
#include "tests/runtime/recorded_calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::driving::test::text;
using velora::driving::test::raised;

using namespace velora::driving;
using u32 = std::uint32_t;
using Lines = std::vector<std::string>;
namespace ol = owner_layout;

// Factories give handles by class; screens answer their slots and queries
// from maps; every call is recorded in order.
struct World {
    std::map<u32, u32> made;                    // handle made by the factory of a class
    std::map<u32, u32> classes;                 // class word of a handle
    std::map<u32, u32> keys;                    // key word of a handle
    std::map<std::pair<u32, u32>, u32> slots;   // (handle, slot) -> result
    std::map<u32, std::int8_t> levels;          // level a handle was opened at
    std::map<u32, std::uint8_t> ready;          // init slot answer of the overlay open
    Lines calls;
};
World& world(void* u) { return *static_cast<World*>(u); }

constexpr u32 kFactoryBase = 0x441000;

void embedded_void(void* u, u32 routine, Bytes, unsigned long offset) {
    world(u).calls.push_back(text("embedded", {routine, offset}));
}
u32 embedded_u32(void* u, u32 routine, Bytes, unsigned long offset, u32 value) {
    world(u).calls.push_back(text("embedded_u32", {routine, offset, value}));
    return 0;
}
u32 call_callback(void* u, u32 factory, u32 index) {
    world(u).calls.push_back(text("factory", {factory, index}));
    return world(u).made[factory - kFactoryBase];
}
void call_global(void* u, u32 routine, u32 a, u32 b) { world(u).calls.push_back(text("global", {routine, a, b})); }
u32 get_u32(void* u, u32 routine, u32 handle) {
    return routine == 0x564C90 ? world(u).classes[handle] : world(u).keys[handle];
}
u32 call_virtual(void* u, u32 handle, u32 slot, u32 a, u32 b) {
    world(u).calls.push_back(text("virtual", {handle, slot, a, b}));
    auto it = world(u).slots.find({handle, slot});
    return it == world(u).slots.end() ? 0 : it->second;
}
void link_handle(void* u, u32 routine, u32 a, u32 b) { world(u).calls.push_back(text("link", {routine, a, b})); }
void call_void(void* u, u32 routine, u32 a) { world(u).calls.push_back(text("void", {routine, a})); }
void call_void_arg(void* u, u32 routine, u32 a, u32 b) { world(u).calls.push_back(text("void_arg", {routine, a, b})); }
u32 control_u32(void* u, u32, u32 handle) { return world(u).classes[handle]; }
std::int8_t call_i8(void* u, u32, u32 handle) { return world(u).levels[handle]; }
std::uint8_t handle_ready(void* u, u32 handle, u32 slot) {
    world(u).calls.push_back(text("ready", {handle, slot}));
    return world(u).ready[handle];
}

// Class n has factory 0x441000 + n, except class 3, which has none.
struct Tables {
    std::vector<PcObjectEventCallbackEntry> entries;
    Tables() {
        for (u32 c = 0; c < kClassCount; ++c) entries.push_back({c == 3 ? kNoClass : c, kFactoryBase + c});
    }
    PcObjectEventCallbackTable callbacks() const { return {entries.data(), entries.size()}; }
    static PcObjectStatePairTable pairs() { return {pc_object_state_pair_table_r065(), kStatePairCount}; }
};

struct Fixture {
    World w;
    Tables t;
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ol::kSize, 0);
    PcObjectEventDispatchServices dispatch{&w, embedded_void, embedded_u32, call_callback};
    PcObjectEventDispatch443eb0Services steering{&w, embedded_void, embedded_u32, call_callback, call_global};
    PcObjectListServices list{&w, get_u32, call_virtual, link_handle};
    PcRuntimeControlServices control{&w, call_void, call_void_arg, nullptr, control_u32, nullptr, call_i8};
    PcObjectOpenCallbackServices open{&w, handle_ready};
    PcObjectEventModeInputs inputs{};
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    std::int8_t depth() { return static_cast<std::int8_t>(bytes[ol::kPairDepth]); }
    void set_list(std::initializer_list<u32> handles) {
        int i = 0;
        for (u32 h : handles) view().put32(ol::kList + 4 * i++, h);
        view().puti(ol::kListCount, i);
    }
    std::vector<u32> list_entries() {
        std::vector<u32> out;
        for (int i = 0; i < view().i32(ol::kListCount); ++i) out.push_back(view().u32(ol::kList + 4 * i));
        return out;
    }
    u32 create(u32 cls) { return object_dispatch_callback_443420(view(), cls, Tables::pairs(), t.callbacks(), dispatch); }
    u32 insert(u32 cls) {
        return object_insert_callback_4440f0(view(), cls, Tables::pairs(), t.callbacks(), dispatch, list);
    }
    void open_overlay(u32 cls) {
        object_open_callback_443fa0(view(), cls, Tables::pairs(), t.callbacks(), inputs, steering, control, open);
    }
};

TEST(ObjectOverlays, CreateTable) {
    struct Case {
        const char* name;
        u32 cls;
        std::int8_t depth_before;
        std::int8_t depth_after;
        u32 answer;
        Lines calls;
    };
    const std::vector<Case> cases = {
        {"class without a factory", 3, 2, 2, 0, {}},
        {"pushes a level", 5, 2, 3, 0x505,
         {"embedded 446fc0 51c", "embedded_u32 446ea0 51c 5", "factory 441005 5"}},
        {"at depth 32 no push", 5, 32, 32, 0x505, {"embedded_u32 446ea0 51c 5", "factory 441005 5"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.w.made[5] = 0x505;
        f.bytes[ol::kPairDepth] = static_cast<std::uint8_t>(c.depth_before);
        // The owner's bytes before the call, offsets standing for addresses.
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        EXPECT_EQ(f.create(c.cls), c.answer) << c.name;
        EXPECT_EQ(f.w.calls, c.calls) << c.name;
        // The depth where a level is pushed, then class 5's pair (1, 1) at
        // the level the depth names: at 32 its flags are the second flag of
        // level 0 and the transition mode byte. No factory: nothing.
        velora::test_support::GuestWrites want;
        if (c.answer != 0) {
            if (c.depth_after != c.depth_before) want.u8(ol::kPairDepth, static_cast<std::uint8_t>(c.depth_after));
            want.u8(ol::kPairFirst + c.depth_after, 1).u8(ol::kPairSecond + c.depth_after, 1);
        }
        EXPECT_TRUE(d.wrote(want)) << c.name;
    }
}

TEST(ObjectOverlays, PushToLevel32WritesTheSecondFlagOfLevel0AndTheTransitionMode) {
    Fixture f;
    f.w.made[1] = 0x501;  // class 1 stores the pair (1, 1)
    f.bytes[ol::kPairDepth] = 31;
    f.bytes[ol::kPairFirst + 31] = 0;
    f.bytes[ol::kPairSecond + 31] = 0;
    auto expected = f.bytes;
    expected[ol::kPairDepth] = 32;
    expected[577] = 1;  // first flag of level 32 = second flag of level 0
    expected[609] = 1;  // second flag of level 32 = the transition mode byte
    EXPECT_EQ(f.create(1), 0x501u);
    EXPECT_EQ(f.bytes, expected);
}

TEST(ObjectOverlays, ModeSteeringConditions) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        bool globals;
        std::int32_t request;
    };
    const std::vector<Case> cases = {
        {"all conditions", [](Fixture&) {}, true, 18},
        {"mode 4: no globals", [](Fixture& f) { f.inputs.current_mode = 4; }, false, 18},
        {"not towards mode 16", [](Fixture& f) { f.inputs.first_target = 15; }, true, -1},
        {"second target 16", [](Fixture& f) { f.inputs.first_target = 0, f.inputs.second_target = 16; }, true, 18},
        {"blocked", [](Fixture& f) { f.inputs.blocked = 1; }, false, -1},
        {"phase 2", [](Fixture& f) { f.view().put32(ol::kPhase, 2); }, false, -1},
        {"list not empty", [](Fixture& f) { f.set_list({0x900}); }, false, -1},
        {"overlay up", [](Fixture& f) { f.bytes[ol::kOverlayUp] = 1; }, false, -1},
        {"child up", [](Fixture& f) { f.bytes[ol::kChildUp] = 1; }, false, -1},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.w.made[5] = 0x505;
        f.view().put32(ol::kPhase, 3);
        f.view().puti(ol::kModeRequest, -1);
        f.inputs = {0, 2, 16, 0};
        c.setup(f);
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        const u32 h = object_dispatch_callback_443eb0(f.view(), 5, Tables::pairs(), f.t.callbacks(), f.inputs,
                                                      f.steering);
        EXPECT_EQ(h, 0x505u) << c.name;
        Lines globals;
        for (auto& line : f.w.calls)
            if (line.rfind("global", 0) == 0) globals.push_back(line);
        EXPECT_EQ(globals, (c.globals ? Lines{"global 43f9e0 1 1", "global 440930 0 0"} : Lines{})) << c.name;
        EXPECT_EQ(f.view().i32(ol::kModeRequest), c.request) << c.name;
        // Class 5's pair (1, 1) on a pushed level 1, and the request where
        // every condition holds (it was -1).
        velora::test_support::GuestWrites want;
        want.u8(ol::kPairDepth, 1).u8(ol::kPairFirst + 1, 1).u8(ol::kPairSecond + 1, 1);
        if (c.request != -1) want.u32(ol::kModeRequest, static_cast<u32>(c.request));
        EXPECT_TRUE(d.wrote(want)) << c.name;
    }
}

TEST(ObjectOverlays, OpenAsOverlay) {
    struct Case {
        const char* name;
        std::uint8_t ready;
        u32 overlay;
        std::uint8_t flag;
    };
    const std::vector<Case> cases = {{"ready", 1, 0x505, 1}, {"init answers 0", 0, 0, 0}};
    for (const auto& c : cases) {
        Fixture f;
        f.w.made[5] = 0x505;
        f.w.ready[0x505] = c.ready;
        f.w.levels[0x505] = 1;
        f.w.levels[0x700] = 1;
        // A child and an old overlay are released first, child first.
        f.view().put32(ol::kChild, 0x700);
        f.bytes[ol::kChildUp] = 1;
        f.view().put32(ol::kOverlay, 0);
        f.bytes[ol::kOverlayUp] = 1;
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        f.open_overlay(5);
        EXPECT_EQ(f.view().u32(ol::kOverlay), c.overlay) << c.name;
        EXPECT_EQ(f.bytes[ol::kOverlayUp], c.flag) << c.name;
        EXPECT_EQ(f.view().u32(ol::kChild), 0u) << c.name;
        EXPECT_EQ(f.bytes[ol::kChildUp], 0) << c.name;
        EXPECT_EQ(f.w.calls.front(), "void 441210 700") << c.name;
        const bool released = std::count(f.w.calls.begin(), f.w.calls.end(), "void 441210 505") == 1;
        EXPECT_EQ(released, c.ready == 0) << c.name;
        // Class 5's pair (1, 1) at level 0 and the child cleared; a ready
        // overlay is kept, a refused one released from level 0 (its second
        // flag and the level go) and its flag cleared.
        velora::test_support::GuestWrites want;
        want.u8(ol::kPairFirst, 1).u32(ol::kChild, 0).u8(ol::kChildUp, 0);
        if (c.ready != 0)
            want.u8(ol::kPairSecond, 1).u32(ol::kOverlay, c.overlay);
        else
            want.u8(ol::kPairDepth, 0xFF).u8(ol::kOverlayUp, c.flag);
        EXPECT_TRUE(d.wrote(want)) << c.name;
    }
}

TEST(ObjectOverlays, InsertTable) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        u32 answer;
        std::vector<u32> list;
        Lines links;
        u32 past_count = 0;  // a handle left just past the count
    };
    const std::vector<Case> cases = {
        {"empty list appends", [](Fixture&) {}, 0x505, {0x505}, {}},
        {"class already listed", [](Fixture& f) { f.w.classes[0x900] = 5; }, 0, {0x900}, {}},
        {"an entry refuses", [](Fixture& f) { f.w.slots[{0x900, 28}] = 0x101; }, 0, {0x900}, {}},
        {"slot 24 answers 1: before the last", [](Fixture& f) { f.w.slots[{0x900, 24}] = 1; }, 0x505,
         {0x505, 0x900}, {}},
        {"slot 24 answers 2: linked", [](Fixture& f) { f.w.slots[{0x900, 24}] = 2; }, 0x505, {0x900},
         {"link 48d870 900 505"}},
        {"slot 24 answers 3: nothing", [](Fixture& f) { f.w.slots[{0x900, 24}] = 3; }, 0, {0x900}, {}},
        {"init refuses: taken out again", [](Fixture& f) { f.w.slots[{0x505, 4}] = 0; }, 0, {0x900}, {}, 0x505},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.w.made[5] = 0x505;
        f.w.slots[{0x505, 4}] = 1;
        f.w.classes[0x900] = 7;
        if (std::string(c.name) != "empty list appends") f.set_list({0x900});
        c.setup(f);
        const std::int8_t depth = f.depth();
        const std::vector<u32> listed = f.list_entries();
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        EXPECT_EQ(f.insert(5), c.answer) << c.name;
        EXPECT_EQ(f.list_entries(), c.list) << c.name;
        Lines links;
        for (auto& line : f.w.calls)
            if (line.rfind("link", 0) == 0) links.push_back(line);
        EXPECT_EQ(links, c.links) << c.name;
        // A created screen that stays keeps its level; a refused one pops it.
        const bool created = std::count(f.w.calls.begin(), f.w.calls.end(), "factory 441005 5") == 1;
        EXPECT_EQ(f.depth(), depth + ((created && c.answer != 0) ? 1 : 0)) << c.name;
        // A kept screen: class 5's pair (1, 1) on its pushed level. The
        // list's entries and count where they changed; one taken out again
        // leaves its handle past the count, as the compaction moves only
        // what follows it.
        velora::test_support::GuestWrites want;
        if (created && c.answer != 0) {
            const auto level = static_cast<std::size_t>(depth + 1);
            want.u8(ol::kPairDepth, static_cast<std::uint8_t>(depth + 1))
                .u8(ol::kPairFirst + level, 1)
                .u8(ol::kPairSecond + level, 1);
        }
        for (std::size_t i = 0; i < c.list.size(); ++i)
            if (i >= listed.size() || listed[i] != c.list[i]) want.u32(ol::kList + 4 * i, c.list[i]);
        if (c.list.size() != listed.size()) want.u32(ol::kListCount, static_cast<u32>(c.list.size()));
        if (c.past_count != 0) want.u32(ol::kList + 4 * c.list.size(), c.past_count);
        EXPECT_TRUE(d.wrote(want)) << c.name;
    }
}

TEST(ObjectOverlays, InsertRefusedScreenIsSuspendedAndDestroyed) {
    Fixture f;
    f.w.made[5] = 0x505;
    f.set_list({0x900});
    f.w.classes[0x900] = 7;
    f.w.slots[{0x900, 24}] = 0;
    EXPECT_EQ(f.insert(5), 0u);
    const Lines tail(f.w.calls.end() - 3, f.w.calls.end());
    EXPECT_EQ(tail, (Lines{"virtual 505 4 0 0", "virtual 505 10 0 0", "virtual 505 0 1 1"}));
}

TEST(ObjectOverlays, FactoryAnsweringZeroKeepsItsLevelAndTheListCountsIt) {
    Fixture f;
    f.w.made[5] = 0;
    f.set_list({0x900});
    f.w.classes[0x900] = 7;
    f.bytes[ol::kPairDepth] = 1;
    f.view().put32(ol::kList + 4, 0xA5A5A5A5);  // past the count: the empty handle's write shows
    const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
    EXPECT_EQ(f.insert(5), 0u);
    EXPECT_EQ(f.list_entries(), (std::vector<u32>{0x900, 0}));
    EXPECT_EQ(f.depth(), 2);
    // The level pushed for the screen with class 5's pair (1, 1), the empty
    // handle listed and counted; nothing else of the owner.
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()
                            .u8(ol::kPairDepth, 2)
                            .u8(ol::kPairFirst + 2, 1)
                            .u8(ol::kPairSecond + 2, 1)
                            .u32(ol::kList + 4, 0)
                            .u32(ol::kListCount, 2)));
}

TEST(ObjectOverlays, ReopenFromTheListKeepsTheRestInOrder) {
    Fixture f;
    f.w.made[5] = 0x505;
    f.w.ready[0x505] = 1;
    f.w.keys[0x901] = 5;
    f.set_list({0x901, 0x902, 0x903});
    {
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        EXPECT_EQ(object_reopen_callback_4442a0(f.view(), 3, 0, Tables::pairs(), f.t.callbacks(), f.inputs,
                                                f.steering, f.control, f.open, f.list),
                  0u);
        EXPECT_EQ(f.list_entries(), (std::vector<u32>{0x902, 0x903}));
        // The overlay of the head's class 5 opened on a pushed level with its
        // pair (1, 1); the head taken out, the rest moved down one place (the
        // last entry stays behind past the count).
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()
                                .u8(ol::kPairDepth, 1)
                                .u8(ol::kPairFirst + 1, 1)
                                .u8(ol::kPairSecond + 1, 1)
                                .u32(ol::kOverlay, 0x505)
                                .u8(ol::kOverlayUp, 1)
                                .u32(ol::kList, 0x902)
                                .u32(ol::kList + 4, 0x903)
                                .u32(ol::kListCount, 2)));
    }
    {
        // A source above 3 reopens nothing.
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        EXPECT_EQ(object_reopen_callback_4442a0(f.view(), 4, 0, Tables::pairs(), f.t.callbacks(), f.inputs,
                                                f.steering, f.control, f.open, f.list),
                  0u);
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    }
}

TEST(ObjectOverlays, CompactTable) {
    struct Case {
        std::int32_t count;
        int index;
        std::int32_t count_after;
        std::vector<u32> first_three;
    };
    const std::vector<Case> cases = {
        {3, 5, 2, {1, 2, 3}},
        {3, 0, 2, {2, 3, 3}},
        {3, 1, 2, {1, 3, 3}},
        {0, 0, -1, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        // The entries past the three hold a pattern, so a write there shows.
        std::vector<std::uint8_t> bytes(132, 0xA5);
        Bytes list(bytes.data(), bytes.size());
        for (u32 i = 0; i < 3; ++i) list.put32(4 * i, i + 1);
        list.puti(128, c.count);
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(bytes), 0);
        compact_u32_list_441410(list, c.index);
        // The entries after the index moved down one place, the count one
        // less; nothing else of the list.
        velora::test_support::GuestWrites want;
        for (u32 i = 0; i < 3; ++i)
            if (c.first_three[i] != i + 1) want.u32(4 * i, c.first_three[i]);
        want.u32(128, static_cast<u32>(c.count_after));
        EXPECT_TRUE(d.wrote(want)) << c.count << " " << c.index;
    }
}

TEST(ObjectOverlays, EmptyCompactThenAppendWritesTheChildFlag) {
    Fixture f;
    f.w.made[5] = 0x505;
    f.w.slots[{0x505, 4}] = 1;
    compact_u32_list_441410(f.view().sub(ol::kList, 132), 0);
    EXPECT_EQ(f.view().i32(ol::kListCount), -1);
    auto expected = f.bytes;
    EXPECT_EQ(f.insert(5), 0x505u);
    // Entry -1 is owner +1172: the child flag and the three bytes after it.
    Bytes(expected.data(), expected.size()).put32(1172, 0x505);
    Bytes(expected.data(), expected.size()).puti(ol::kListCount, 0);
    expected[ol::kPairDepth] = 1;
    expected[ol::kPairFirst + 1] = f.bytes[ol::kPairFirst + 1];
    expected[ol::kPairSecond + 1] = f.bytes[ol::kPairSecond + 1];
    EXPECT_EQ(f.bytes, expected);
    EXPECT_EQ(f.bytes[ol::kChildUp], 5);
}

TEST(ObjectOverlays, ReleaseAtDepthZeroGoesBelowTheStack) {
    Fixture f;
    f.w.levels[0x505] = 127;
    f.w.levels[0x506] = 1;
    f.bytes[ol::kPairFirst + 127] = 0xEE;
    f.bytes[577] = 0xEE;
    f.bytes[576] = 0xEE;
    f.view().put32(ol::kSlotsLevel, 1);
    auto expected = f.bytes;
    runtime_release_handle_441200(f.view(), 0x505, f.control);
    expected[ol::kPairFirst + 127] = 0;
    expected[577] = 0;
    expected[ol::kPairDepth] = 0xFF;
    Bytes(expected.data(), expected.size()).put32(ol::kSlotsLevel, 0);
    EXPECT_EQ(f.bytes, expected);
    // At depth -1 the current level's second flag is byte 576, and a stored
    // pair's first flag lands on the depth byte itself.
    runtime_release_handle_441200(f.view(), 0x506, f.control);
    expected[576] = 0;
    expected[ol::kPairDepth] = 0xFE;
    EXPECT_EQ(f.bytes, expected);
    f.bytes[ol::kPairDepth] = 0xFF;
    object_store_depth_pair_442f20(f.view(), 5, 6);
    EXPECT_EQ(f.bytes[544], 5);
    EXPECT_EQ(f.bytes[576], 6);
    EXPECT_EQ(f.w.calls, (Lines{"void 441210 505", "void_arg 441219 505 1", "void 441210 506",
                                "void_arg 441219 506 1"}));
}

TEST(ObjectOverlays, StatusAndCloseTable) {
    struct Case {
        const char* name;
        u32 overlay;
        std::uint8_t flag;
        u32 cls;
        u32 status;
        bool closed;
        u32 overlay_after;
    };
    const std::vector<Case> cases = {
        {"no overlay, any class", 0, 0, 83, 83, true, 0},
        {"no overlay, a class", 0, 0, 5, 83, false, 0},
        {"overlay of the class", 0x505, 1, 5, 5, true, 0},
        {"overlay of another class", 0x505, 1, 6, 5, false, 0x505},
        {"overlay, any class", 0x505, 1, 83, 5, true, 0},
        {"handle without flag", 0x505, 0, 83, 83, true, 0x505},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.w.classes[0x505] = 5;
        f.view().put32(ol::kOverlay, c.overlay);
        f.bytes[ol::kOverlayUp] = c.flag;
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        EXPECT_EQ(runtime_status_4412c0(f.view(), f.control), c.status) << c.name;
        EXPECT_EQ(runtime_has_handle_4412f0(f.view()), c.flag) << c.name;
        EXPECT_EQ(runtime_close_if_status_441300(f.view(), c.cls, f.control), c.closed) << c.name;
        EXPECT_EQ(f.view().u32(ol::kOverlay), c.overlay_after) << c.name;
        // The status and the handle question read alone; a close of a
        // flagged overlay clears the handle and its flag.
        velora::test_support::GuestWrites want;
        if (c.overlay_after != c.overlay) want.u32(ol::kOverlay, 0).u8(ol::kOverlayUp, 0);
        EXPECT_TRUE(d.wrote(want)) << c.name;
    }
}

TEST(ObjectOverlays, MissingServicesReportAndTakeTheirDefaults) {
    using velora::test_support::GuestWrites;
    struct Case {
        const char* routine;
        const char* member;
        std::function<void(Fixture&)> setup;
        std::function<void(Fixture&)> run;
        GuestWrites writes;  // the call's whole difference of the owner
    };
    // Class 5's pair (1, 1) on the level a create pushes from depth 0.
    const auto pushed = [] {
        return GuestWrites().u8(ol::kPairDepth, 1).u8(ol::kPairFirst + 1, 1).u8(ol::kPairSecond + 1, 1);
    };
    const std::vector<Case> cases = {
        // No level answer: the depth stays.
        {"r058_i8", "s.call_i8",
         [](Fixture& f) {
             f.control.call_i8 = nullptr;
             f.bytes[ol::kPairDepth] = 3;
         },
         [](Fixture& f) { runtime_release_handle_441200(f.view(), 0x505, f.control); }, GuestWrites()},
        {"r058_u32", "s.call_u32",
         [](Fixture& f) {
             f.control.call_u32 = nullptr;
             f.view().put32(ol::kOverlay, 0x505);
             f.bytes[ol::kOverlayUp] = 1;
         },
         [](Fixture& f) { EXPECT_EQ(runtime_status_4412c0(f.view(), f.control), 0u); }, GuestWrites()},
        // The level is pushed, no screen made.
        {"pc_common_control.cpp:3779", "services.call_callback", [](Fixture& f) { f.dispatch.call_callback = nullptr; },
         [](Fixture& f) { EXPECT_EQ(f.create(5), 0u); }, pushed()},
        // Not ready: the old overlay released, the new one made on a pushed
        // level and cleared again.
        {"pc_common_control.cpp:4030", "open_services.handle_ready",
         [](Fixture& f) {
             f.open.handle_ready = nullptr;
             f.view().put32(ol::kOverlay, 0x606);  // an old overlay, released first
             f.bytes[ol::kOverlayUp] = 1;
         },
         [](Fixture& f) { f.open_overlay(5); }, pushed().u32(ol::kOverlay, 0).u8(ol::kOverlayUp, 0)},
        // Appended, then not ready: taken out again, its handle left past
        // the count and its level popped.
        {"r072_virtual", "s.call_virtual",
         [](Fixture& f) {
             f.list.call_virtual = nullptr;
             f.set_list({0x900});
         },
         [](Fixture& f) { EXPECT_EQ(f.insert(5), 0u); }, GuestWrites().u32(ol::kList + 4, 0x505)},
        // The request is made although the globals are not called.
        {"r071_global", "s.call_global",
         [](Fixture& f) {
             f.steering.call_global = nullptr;
             f.view().put32(ol::kPhase, 3);
             f.view().puti(ol::kModeRequest, -1);
             f.inputs.first_target = 16;
         },
         [](Fixture& f) {
             object_dispatch_callback_443eb0(f.view(), 5, Tables::pairs(), f.t.callbacks(), f.inputs, f.steering);
         },
         pushed().u32(ol::kModeRequest, 18)},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.w.made[5] = 0x505;
        f.w.classes[0x900] = 7;
        c.setup(f);
        const auto before = service_hole_count(c.routine, c.member);
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(f.bytes), 0);
        c.run(f);
        EXPECT_GT(service_hole_count(c.routine, c.member), before) << c.routine;
        EXPECT_TRUE(d.wrote(c.writes)) << c.routine;
    }
}

// The insert checks the slot it will store into before the factory runs:
// a refused store leaves no screen created and no level pushed.
TEST(ObjectOverlays, InsertChecksItsTargetSlotBeforeTheFactory) {
    struct Case {
        const char* what;
        std::int32_t count;
        bool insert_before_last;
    };
    const Case cases[] = {
        {"append at a count far below the list", -0x7FFFFFFF - 1, false},
        {"append to a full list", 32, false},
        {"insert before the last of a full list", 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.view().puti(ol::kListCount, c.count);
        if (c.insert_before_last) f.w.slots[{0, 24}] = 1;
        const std::vector<std::uint8_t> before = f.bytes;
        EXPECT_THROW(f.insert(5), std::out_of_range);
        EXPECT_EQ(std::count_if(f.w.calls.begin(), f.w.calls.end(),
                                [](const std::string& call) { return call.rfind("factory", 0) == 0; }),
                  0);
        EXPECT_EQ(f.bytes, before);
    }
}

TEST(ObjectOverlays, ErrorTexts) {
    Fixture f;
    Tables short_table;
    short_table.entries.resize(82);
    const PcObjectEventCallbackTable shorter{short_table.entries.data(), 82};
    struct Case {
        const char* expected;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"r067 callback table must expose 83 entries",
         [&] { object_dispatch_callback_443420(f.view(), 5, Tables::pairs(), shorter, f.dispatch); }},
        {"r067 callback table must expose 83 entries",
         [&] { object_dispatch_callback_443420(f.view(), 5, Tables::pairs(), {nullptr, 83}, f.dispatch); }},
        {"r071 callback table must expose 83 entries",
         [&] {
             object_dispatch_callback_443eb0(f.view(), 5, Tables::pairs(), shorter, f.inputs, f.steering);
         }},
        {"r072 callback-list count", [&] { f.view().puti(ol::kListCount, 33), f.insert(5); }},
        {"r072 callback-list append overflow", [&] { f.view().puti(ol::kListCount, 32), f.insert(5); }},
        {"r072 callback-list insert count",
         [&] {
             f.view().puti(ol::kListCount, 32);
             f.w.slots[{0, 24}] = 1;  // every entry (handle 0) asks for insert-before-last
             f.insert(5);
         }},
        {"r072 reopen indexed count",
         [&] {
             f.view().puti(ol::kStackDepth, 129);
             object_reopen_callback_4442a0(f.view(), 0, 0, Tables::pairs(), f.t.callbacks(), f.inputs, f.steering,
                                           f.control, f.open, f.list);
         }},
        {"r059 negative compact index",
         [&] {
             f.view().puti(ol::kListCount, 3);
             compact_u32_list_441410(f.view().sub(ol::kList, 132), -1);
         }},
    };
    for (const auto& c : cases) EXPECT_EQ(raised(c.call), c.expected);
    // A count whose entries would run past the view raises the range error
    // before any entry moves.
    std::vector<std::uint8_t> bytes(132, 0);
    Bytes list(bytes.data(), bytes.size());
    list.puti(128, 40);
    list.put32(4, 9);
    EXPECT_THROW(compact_u32_list_441410(list, 0), std::out_of_range);
    EXPECT_EQ(list.u32(0), 0u);
    EXPECT_EQ(list.i32(128), 40);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
