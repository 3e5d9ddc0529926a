/*
 * Checks how an owner object, held as raw bytes at fixed offsets, finds its active screen, keeps
 * two flags per history level and turns screen classes into codes. Tests fill an Owner, then call
 * a runtime function with services whose user pointer is a World; the recording callbacks log
 * their arguments there and answer from its maps. Results are compared with the return value, the
 * ordered call log and, for functions that store, a GuestDiff that has to be taken after the setup
 * and before the call. Class 83 is the answer for no screen, and views cut a byte short show which
 * fields a function needs in range.
 */
#include "runtime/object_states.h"
#include "tests/runtime/recorded_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::driving::test::text;

using namespace velora::driving;
using u32 = std::uint32_t;
using Lines = std::vector<std::string>;
// What the header and status code functions return for a class that has no code.
constexpr u32 kNone = 0xFFFFFFFF;

// Returns the message of whatever std::exception the call raises. A call that does not throw gives
// "", so comparing with a message also fails when the expected error never comes.
template <typename F>
std::string raised(F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The screens' classes by handle, and every services call in order.
struct World {
    // A handle missing here reads as class 0, which is also a real class in the tables below; only
    // 83 means no screen.
    std::map<u32, u32> classes;
    std::map<u32, u32> controls;  // control slot results by handle
    Lines calls;
};

// The services carry the World as a bare pointer, so the World has to outlive each services struct
// made from it.
World& world(void* user) { return *static_cast<World*>(user); }

// Logs the request before looking the handle up, so a question about an unknown handle or handle 0
// still shows in the calls. The count test keeps the lookup from adding entries to the map.
u32 class_word(void* user, u32 routine, u32 handle) {
    world(user).calls.push_back(text("u32", {routine, handle}));
    return world(user).classes.count(handle) ? world(user).classes[handle] : 0;
}
void virtual_void(void* user, u32 handle, u32 slot) { world(user).calls.push_back(text("virtual", {handle, slot})); }
// The view passed in is not looked at; only the offset is logged, which is how the tests tell the
// block at 1308 from any other.
void embedded_void(void* user, u32 routine, Bytes, unsigned long offset) {
    world(user).calls.push_back(text("embedded", {routine, offset}));
}
// The logged value is the class handed to the block. Its return is fixed at 0, so no test depends
// on an answer from the block.
u32 embedded_u32(void* user, u32 routine, Bytes, unsigned long offset, u32 value) {
    world(user).calls.push_back(text("embedded_u32", {routine, offset, value}));
    return 0;
}
// Answers with the control set for the handle, or 0 when there is none; the slot is only logged,
// so a wrong slot fails on the call list and not on the result.
u32 virtual_u32(void* user, u32 handle, u32 slot) {
    world(user).calls.push_back(text("virtual_u32", {handle, slot}));
    return world(user).controls.count(handle) ? world(user).controls[handle] : 0;
}
void void_handle(void* user, u32 routine, u32 handle) {
    world(user).calls.push_back(text("void_handle", {routine, handle}));
}

// The three makers fill their structs by position, the World first, so a reordered field in a
// services struct has to be followed here.
PcObjectStateServices state_services(World& w) { return {&w, virtual_void, embedded_void, class_word}; }
PcObjectStateUpdateServices update_services(World& w) { return {&w, class_word, embedded_u32}; }
PcObjectSelectorServices selector_services(World& w) { return {&w, virtual_u32, void_handle}; }
PcObjectStatePairTable game_pairs() { return {pc_object_state_pair_table_r065(), kStatePairCount}; }

// An owner object with its screens placed; handles 0x100 + level on the
// stack.
struct Owner {
    // All zero means depth 0, list count 0 and both flags down, so a fresh owner has no active
    // screen until a test places one.
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(owner_layout::kSize, 0);
    // The view points into the vector without owning it, so it holds only while the vector lives
    // and is not resized.
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    // Levels count from 1: {37, 46} puts handle 0x101 at byte 644 and 0x102 at 648, with depth 2
    // at 1156. A full stack of 128 ends at 1155, right before the depth. Handles repeat from owner
    // to owner, so two owners stacked in one World overwrite each other's classes.
    void stack(std::initializer_list<u32> classes, World& w) {
        int level = 0;
        for (u32 cls : classes) {
            ++level;
            view().put32(640 + 4 * level, 0x100 + level);
            w.classes[0x100 + level] = cls;
        }
        view().puti(1156, level);
    }
    // Only the head handle is written, whatever the count. A count of 0 with a handle left in
    // place checks that the count decides and not the handle.
    void list(u32 handle, int count = 1) {
        view().put32(1176, handle);
        view().puti(1304, count);
    }
    // Handle and flag are set apart because functions differ on a raised child with handle 0: some
    // use it, others pass it over.
    void child(u32 handle, bool up = true) {
        view().put32(1168, handle);
        bytes[1172] = up;
    }
    // Same shape as the child, eight bytes lower. Handle 0 with the flag up is a case of its own
    // here too.
    void overlay(u32 handle, bool up = true) {
        view().put32(1160, handle);
        bytes[1164] = up;
    }
};

// The last state is the class at the depth's level and the previous state the one below it; where
// that level does not exist, both give 83. For {37, 46} that is 46 and 37, for {37} alone 37 and
// 83.
TEST(ObjectStateQueries, PreviousAndLastState) {
    struct Case {
        const char* name;
        std::vector<u32> stack;
        int depth;  // written over the stack's own when not -100
        u32 previous;
        u32 last;
    };
    // The full case fills the stack to 128 entries, the greatest depth taken without an error; 129
    // is refused further down.
    const Case cases[] = {
        {"empty", {}, -100, 83, 83},
        {"one", {37}, -100, 83, 37},
        {"two", {37, 46}, -100, 37, 46},
        {"negative depth", {37}, -1, 83, 83},
        {"full", std::vector<u32>(128, 12), -100, 12, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Owner o;
        int level = 0;
        for (u32 cls : c.stack) {
            ++level;
            o.view().put32(640 + 4 * level, 0x100 + level);
            w.classes[0x100 + level] = cls;
        }
        // The marker is -100 because -1 is itself a tested depth, which has to read as an empty
        // stack.
        o.view().puti(1156, c.depth == -100 ? level : c.depth);
        EXPECT_EQ(object_query_previous_state_442ec0(o.view(), state_services(w)), c.previous);
        EXPECT_EQ(object_query_last_state_443040(o.view(), state_services(w)), c.last);
        // Only a real screen is asked for its class.
        EXPECT_EQ(w.calls.size(), std::size_t(c.previous != 83) + std::size_t(c.last != 83));
    }
    World w;
    Owner o;
    o.view().puti(1156, 129);
    EXPECT_EQ(raised([&] { object_query_previous_state_442ec0(o.view(), state_services(w)); }),
              "r064 previous-state count");
    EXPECT_EQ(raised([&] { object_query_last_state_443040(o.view(), state_services(w)); }), "r064 last-state count");
    // The depth word takes bytes 1156 to 1159, so a view of 1159 bytes misses its last byte.
    EXPECT_THROW(object_query_last_state_443040(Bytes(o.bytes.data(), 1159), state_services(w)), std::out_of_range);
    o.stack({37, 46}, w);
    // The stack holds 37 below the top, yet an empty services struct gives 0 and not 83: the
    // missing answer is taken as the class itself.
    EXPECT_EQ(object_query_previous_state_442ec0(o.view(), PcObjectStateServices{}), 0u);  // the hole's 0
    EXPECT_EQ(w.calls, (Lines{}));
}

TEST(ObjectStateQueries, RefreshLeavesClasses4And10And21Out) {
    World w;
    Owner o;
    // A value that no entry may keep, so an entry the refresh passes over is noticed.
    for (int i = 0; i < 128; ++i) o.view().put32(12 + 4 * i, 0xAAAA);
    o.stack({5, 10, 4, 21, 37, 0}, w);
    const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
    object_refresh_state_table_442e70(o.view(), state_services(w));
    // Classes 10, 4 and 21 become 83 in place. The entries after them are not moved up, so 37
    // stays at index 4, matching stack level 5.
    const u32 expected[] = {5, 83, 83, 83, 37, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.view().u32(12 + 4 * i), expected[i]) << i;
    for (int i = 6; i < 128; ++i) EXPECT_EQ(o.view().u32(12 + 4 * i), 83u) << i;
    // Every entry of the table and nothing beside it.
    velora::test_support::GuestWrites table;
    for (int i = 0; i < 128; ++i) table.u32(12 + 4 * i, i < 6 ? expected[i] : 83u);
    EXPECT_TRUE(d.wrote(table));
    // Six stacked screens give six questions: the class has to be known before it can be left out.
    ASSERT_EQ(w.calls.size(), 6u);
    EXPECT_EQ(w.calls[0], text("u32", {0x564C90, 0x101}));
    EXPECT_EQ(w.calls[5], text("u32", {0x564C90, 0x106}));

    // Without the class service every stacked entry reads 0.
    object_refresh_state_table_442e70(o.view(), PcObjectStateServices{});
    for (int i = 0; i < 6; ++i) EXPECT_EQ(o.view().u32(12 + 4 * i), 0u) << i;
    EXPECT_EQ(o.view().u32(12 + 4 * 6), 83u);

    o.view().puti(1156, 129);
    EXPECT_EQ(raised([&] { object_refresh_state_table_442e70(o.view(), state_services(w)); }),
              "r064 state-table count");
    // The table runs from byte 12 to 523, so a view of 523 bytes cuts its last entry.
    EXPECT_THROW(object_refresh_state_table_442e70(Bytes(o.bytes.data(), 523), state_services(w)), std::out_of_range);
}

// Runs each class from 0 to 90 through the game's table, so the tabled classes, the gaps between
// them and the numbers above them are all covered.
TEST(ObjectStatePairs, EveryClassGetsItsFlags) {
    const std::set<u32> both{1, 2, 3, 5, 6, 7, 8, 43, 55, 56, 58, 59, 60};
    const std::set<u32> first_only{11, 12, 13};
    const std::set<u32> neither{0,  4,  10, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 29,
                                30, 31, 32, 34, 36, 57, 37, 38, 39, 40, 41, 42, 44, 46, 47, 54};
    // The sets list 13 + 3 + 32 = 48 classes. Tying the sum to the table's count makes an entry
    // added to or dropped from the table fail here even if its flags equal the default.
    EXPECT_EQ(both.size() + first_only.size() + neither.size(), kStatePairCount);
    for (u32 cls = 0; cls <= 90; ++cls) {
        SCOPED_TRACE(cls);
        Owner o;
        o.bytes[544] = 3;
        // Neither 0 nor 1, so the store of either flag value is a visible change. The other levels
        // get a different pattern to show a stray write.
        o.bytes[545 + 3] = o.bytes[577 + 3] = 0x55;
        for (int i = 545; i < 609; ++i)
            if (i != 545 + 3 && i != 577 + 3) o.bytes[i] = 0xA5;
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        object_store_state_pair_442f50(o.view(), cls, game_pairs());
        const std::uint8_t first = neither.count(cls) ? 0 : 1;
        // Classes in none of the sets, such as 9, 18 or 83, have no entry and take the default of
        // 1 and 1.
        const std::uint8_t second = both.count(cls) ? 1 : (first_only.count(cls) || neither.count(cls)) ? 0 : 1;
        EXPECT_EQ(o.bytes[548], first);
        EXPECT_EQ(o.bytes[580], second);
        EXPECT_EQ(o.bytes[544], 3);
        // The two flags of level 3 alone: not the levels beside it.
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites().u8(545 + 3, first).u8(577 + 3, second)));
    }
}

TEST(ObjectStatePairs, StoreEdges) {
    Owner o;
    using velora::test_support::GuestWrites;
    // Takes a new snapshot for each block, since they share one owner and each starts from the
    // bytes the one before it left.
    const auto watch = [&] { return velora::test_support::GuestDiff(std::span<const std::uint8_t>(o.bytes), 0); };
    // An empty table and class 83 give (1, 1) without looking at the entries.
    {
        const auto d = watch();
        object_store_state_pair_442f50(o.view(), 0, PcObjectStatePairTable{nullptr, 0});
        EXPECT_TRUE(d.wrote(GuestWrites().u8(545, 1).u8(577, 1)));
    }
    // Back to 0, because storing a 1 over a 1 would leave no change to see.
    o.bytes[545] = o.bytes[577] = 0;
    {
        const auto d = watch();
        object_store_state_pair_442f50(o.view(), 83, PcObjectStatePairTable{nullptr, 5});
        EXPECT_TRUE(d.wrote(GuestWrites().u8(545, 1).u8(577, 1)));
    }
    {
        // A null table with a count above 0 is an error only once the entries are needed: class 83
        // passed with the same table, class 11 does not. The error comes before any store.
        const auto d = watch();
        EXPECT_EQ(raised([&] { object_store_state_pair_442f50(o.view(), 11, PcObjectStatePairTable{nullptr, 5}); }),
                  "r065 null state-pair table");
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }
    // The first match wins.
    const PcObjectStatePairEntry twice[] = {{9, 0, 1, {0, 0}}, {9, 1, 0, {0, 0}}};
    o.bytes[577] = 0;  // so that its 1 shows
    {
        const auto d = watch();
        object_store_state_pair_442f50(o.view(), 9, PcObjectStatePairTable{twice, 2});
        // The first entry's (0, 1) is stored and not the second's (1, 0). Byte 545 still held 1
        // from the store above, so its 0 shows as well.
        EXPECT_TRUE(d.wrote(GuestWrites().u8(545, 0).u8(577, 1)));
    }

    // The depth pair goes at the signed depth's level; depth -1 lands on the
    // depth byte itself and the byte before the second stack, as in the game.
    o.bytes[544] = 31;
    {
        const auto d = watch();
        object_store_depth_pair_442f20(o.view(), 7, 9);
        // Level 31 is the last of each 32-byte stack: 545 + 31 = 576 and 577 + 31 = 608.
        EXPECT_TRUE(d.wrote(GuestWrites().u8(576, 7).u8(608, 9)));
    }
    o.bytes[544] = 0xFF;
    {
        const auto d = watch();
        object_store_depth_pair_442f20(o.view(), 7, 9);
        // 0xFF read as signed is -1, giving 545 - 1 = 544 and 577 - 1 = 576. The store therefore
        // replaces the depth, which is 7 from here on.
        EXPECT_TRUE(d.wrote(GuestWrites().u8(544, 7).u8(576, 9)));
    }
    // A level whose second flag lies outside the view: nothing is written.
    std::vector<std::uint8_t> short_owner(560, 0);
    {
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(short_owner), 0);
        EXPECT_THROW(object_store_depth_pair_442f20(Bytes(short_owner.data(), short_owner.size()), 1, 1),
                     std::out_of_range);
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    }
    {
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        // The depth is 7 by now, so its flags at 552 and 584 would fit. The call still refuses a
        // view that ends one byte short of the second stack's end at 608.
        EXPECT_THROW(object_store_state_pair_442f50(Bytes(o.bytes.data(), 608), 11, game_pairs()), std::out_of_range);
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    }
}

TEST(ObjectStatePairs, PopAndBlockCounter) {
    struct Case {
        std::int8_t depth;
        u32 counter;
        std::int8_t depth_after;
        u32 counter_after;
    };
    // Depth 3 with counter 5 clears bytes 548 and 580 and leaves depth 2 and counter 4. Depth 0
    // and depth -2 change nothing, the counter included. With counter 0 the level is still popped
    // and the counter stays at 0.
    const Case cases[] = {{0, 4, 0, 4}, {1, 0, 0, 0}, {1, 2, 0, 1}, {3, 5, 2, 4}, {-2, 5, -2, 5}, {31, 1, 30, 0}};
    for (const auto& c : cases) {
        // The cast prints the depth as a number; an int8_t would be printed as a character.
        SCOPED_TRACE(int(c.depth));
        Owner o;
        o.bytes[544] = static_cast<std::uint8_t>(c.depth);
        for (int i = 545; i < 609; ++i) o.bytes[i] = 1;
        // The block starts at 1308 and its counter lies 1032 bytes in: 1308 + 1032 = 2340.
        o.view().put32(2340, c.counter);
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        r072_pop_history(o.view());
        // The popped level's two flags cleared, the depth one down and the
        // block's counter with it (not below 0); nothing else of the owner.
        velora::test_support::GuestWrites want;
        if (c.depth >= 1) want.u8(545 + c.depth, 0).u8(577 + c.depth, 0);
        if (c.depth_after != c.depth) want.u8(544, static_cast<std::uint8_t>(c.depth_after));
        if (c.counter_after != c.counter) want.u32(2340, c.counter_after);
        EXPECT_TRUE(d.wrote(want));
    }
    // A pop needs the block's counter in view; a pop at depth 0 does not.
    std::vector<std::uint8_t> short_owner(2343, 0);
    Bytes view(short_owner.data(), short_owner.size());
    r072_pop_history(view);
    short_owner[544] = 1;
    short_owner[546] = 1;
    {
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(short_owner), 0);
        // The flags and depth are in view, but the pop fails as a whole: the counter's range is
        // checked before the level is touched, so no half-done pop is left behind.
        EXPECT_THROW(r072_pop_history(view), std::out_of_range);
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));
    }

    // The block's other bytes hold a pattern, so a write beside the counter shows.
    std::vector<std::uint8_t> block(1036, 0xA5);
    Bytes b(block.data(), block.size());
    b.put32(1032, 2);
    // Starting from 2, the third call finds 0 and has to leave it there, not wrap round to
    // 0xFFFFFFFF.
    for (const u32 after : {1u, 0u, 0u}) {
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(block), 0);
        const u32 before = b.u32(1032);
        runtime_child_counter_dec_4464f0(b);
        velora::test_support::GuestWrites want;
        if (after != before) want.u32(1032, after);  // not below 0
        EXPECT_TRUE(d.wrote(want)) << before;
    }
    EXPECT_THROW(runtime_child_counter_dec_4464f0(Bytes(block.data(), 1035)), std::out_of_range);
}

// The order of choice is list head, child, overlay, stack top, then class 83. The chosen class
// goes to the block at 1308, and its flag pair is stored at the current history level.
TEST(ObjectStateUpdate, ActiveScreenTellsTheBlockItsClass) {
    struct Case {
        const char* name;
        void (*place)(Owner&, World&);
        Lines calls;
        std::uint8_t first, second;
    };
    // A raised child with handle 0 is passed over, while a raised overlay with handle 0 is used
    // and its class asked for. With no screen at all, 83 is passed on without a class question.
    const Case cases[] = {
        {"list head first",
         [](Owner& o, World& w) {
             o.list(0x300);
             w.classes[0x300] = 11;
             o.child(0x400);
             o.stack({0}, w);
         },
         {text("u32", {0x564C90, 0x300}), text("embedded_u32", {0x446EA0, 1308, 11})}, 1, 0},
        {"child with a handle", [](Owner& o, World& w) { o.child(0x400); w.classes[0x400] = 0; o.overlay(0x500); },
         {text("u32", {0x564C90, 0x400}), text("embedded_u32", {0x446EA0, 1308, 0})}, 0, 0},
        {"child without a handle falls to the overlay",
         [](Owner& o, World& w) { o.child(0); o.overlay(0x500); w.classes[0x500] = 43; },
         {text("u32", {0x564C90, 0x500}), text("embedded_u32", {0x446EA0, 1308, 43})}, 1, 1},
        {"overlay of handle 0 still asked", [](Owner& o, World&) { o.overlay(0); },
         {text("u32", {0x564C90, 0}), text("embedded_u32", {0x446EA0, 1308, 0})}, 0, 0},
        {"stack top", [](Owner& o, World& w) { o.stack({11, 37}, w); },
         {text("u32", {0x564C90, 0x102}), text("embedded_u32", {0x446EA0, 1308, 37})}, 0, 0},
        {"nothing: class 83", [](Owner&, World&) {}, {text("embedded_u32", {0x446EA0, 1308, 83})}, 1, 1},
        {"empty list count ignored", [](Owner& o, World& w) { o.list(0x300, 0); o.stack({12}, w); },
         {text("u32", {0x564C90, 0x101}), text("embedded_u32", {0x446EA0, 1308, 12})}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Owner o;
        o.bytes[544] = 2;
        o.bytes[547] = o.bytes[579] = 0x55;
        c.place(o, w);
        // Taken after the placing, so that the owner's setup does not count as writes of the
        // update.
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        object_update_state_442fd0(o.view(), game_pairs(), update_services(w));
        EXPECT_EQ(w.calls, c.calls);
        // The active screen's pair at the current level 2, nothing else of
        // the owner.
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites().u8(545 + 2, c.first).u8(577 + 2, c.second)));
    }
    World w;
    Owner o;
    o.view().puti(1156, 129);
    EXPECT_EQ(raised([&] { object_update_state_442fd0(o.view(), game_pairs(), update_services(w)); }),
              "r065 indexed state count");
    // The view ends where the block at 1308 begins, so nothing of the block is in range.
    EXPECT_THROW(object_update_state_442fd0(Bytes(o.bytes.data(), 1308), game_pairs(), update_services(w)),
                 std::out_of_range);
    EXPECT_TRUE(w.calls.empty());
}

// A list count above 0, a raised overlay or a raised child is enough alone. The stack counts only
// when the word at 536 is 2 and the depth is above 0, so the same stack in phase 3 is not active.
TEST(ObjectStateSelectors, HasActiveState) {
    struct Case {
        const char* name;
        int list;
        bool overlay, child;
        u32 phase;
        int depth;
        bool active;
    };
    const Case cases[] = {
        {"nothing", 0, false, false, 0, 0, false},
        {"list", 1, false, false, 0, 0, true},
        {"negative list", -1, false, false, 0, 0, false},
        {"overlay", 0, true, false, 0, 0, true},
        {"child", 0, false, true, 0, 0, true},
        {"stack in phase 2", 0, false, false, 2, 1, true},
        {"stack in phase 3", 0, false, false, 3, 1, false},
        {"phase 2 empty stack", 0, false, false, 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Owner o;
        o.view().puti(1304, c.list);
        o.bytes[1164] = c.overlay;
        o.bytes[1172] = c.child;
        o.view().put32(536, c.phase);
        o.view().puti(1156, c.depth);
        EXPECT_EQ(object_has_active_state_443060(o.view()), c.active);
    }
    Owner o;
    EXPECT_THROW(object_has_active_state_443060(Bytes(o.bytes.data(), 1307)), std::out_of_range);
}

// Shared by both selector tests; the secondary one reads neither globals nor pending_after, as
// that selector takes no globals.
struct SelectorCase {
    const char* name;
    void (*place)(Owner&, World&);
    PcObjectSelectorGlobals globals;
    int source;
    u32 result;
    Lines calls;
    std::uint8_t pending_after;
};

// Fills all four places at once, so a result shows which place comes first.
void place_all(Owner& o, World& w) {
    o.list(0x300);
    o.child(0x400);
    o.overlay(0x500);
    o.stack({1}, w);
}

// Source tells where the answer came from: 3 list, 2 child, 1 overlay, 0 stack, -1 nothing. A
// pending screen is shown on top of that and turns the result into 5, but source keeps naming the
// place found.
TEST(ObjectStateSelectors, Primary) {
    // In order the handle, the enabling value and the pending mark. The last two cases below clear
    // one of the first two in turn, and the mark then stays at 1.
    const PcObjectSelectorGlobals asking{0x900, 1, 1};
    const Lines pending_call{text("void_handle", {0x4EE930, 0x900})};
    // A raised child holds the pending screen back and keeps its own answer 0x41, while a raised
    // overlay is asked, answers 0x51 and is then overruled by 5. Showing the pending screen clears
    // its mark, so it is shown once.
    const SelectorCase cases[] = {
        {"list head", place_all, {}, 3, 0x31, {text("virtual_u32", {0x300, 8})}, 0},
        {"child, even with handle 0", [](Owner& o, World&) { o.child(0); o.overlay(0x500); }, {}, 2, 0,
         {text("virtual_u32", {0, 8})}, 0},
        {"child answers and the pending screen waits",
         [](Owner& o, World&) { o.child(0x400); }, asking, 2, 0x41, {text("virtual_u32", {0x400, 8})}, 1},
        {"overlay of handle 0", [](Owner& o, World&) { o.overlay(0); }, {}, 1, 0, {text("virtual_u32", {0, 8})}, 0},
        {"stack top", [](Owner& o, World& w) { o.stack({1, 2}, w); }, {}, 0, 0x102, {text("virtual_u32", {0x102, 8})},
         0},
        {"nothing", [](Owner&, World&) {}, {}, -1, 0, {}, 0},
        {"nothing, pending screen shown", [](Owner&, World&) {}, asking, -1, 5, pending_call, 0},
        {"overlay, pending screen shown", [](Owner& o, World&) { o.overlay(0x500); }, asking, 1, 5,
         {text("virtual_u32", {0x500, 8}), pending_call[0]}, 0},
        {"pending but disabled", [](Owner& o, World&) { o.overlay(0x500); }, {0x900, 0, 1}, 1, 0x51,
         {text("virtual_u32", {0x500, 8})}, 1},
        {"pending without a handle", [](Owner&, World&) {}, {0, 1, 1}, -1, 0, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.controls = {{0x300, 0x31}, {0x400, 0x41}, {0x500, 0x51}, {0x102, 0x102}};
        Owner o;
        c.place(o, w);
        PcObjectSelectorGlobals globals = c.globals;
        // A value no path gives, so a selector that leaves source unset is caught; nothing found
        // has to write -1.
        int source = 77;
        EXPECT_EQ(object_select_primary_442cb0(o.view(), source, globals, selector_services(w)), c.result);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(w.calls, c.calls);
        EXPECT_EQ(globals.pending, c.pending_after);
        EXPECT_EQ(globals.handle, c.globals.handle);
    }
}

// Unlike the primary selector, handle 0 is passed over for both child and overlay, and the stack
// is not consulted, so a filled stack alone gives source -1.
TEST(ObjectStateSelectors, Secondary) {
    const SelectorCase cases[] = {
        {"list head", place_all, {}, 3, 0x31, {text("virtual_u32", {0x300, 8})}, 0},
        {"child", [](Owner& o, World&) { o.child(0x400); o.overlay(0x500); }, {}, 2, 0x41,
         {text("virtual_u32", {0x400, 8})}, 0},
        {"child of handle 0 falls to the overlay", [](Owner& o, World&) { o.child(0); o.overlay(0x500); }, {}, 1,
         0x51, {text("virtual_u32", {0x500, 8})}, 0},
        {"overlay of handle 0: no call", [](Owner& o, World&) { o.overlay(0); }, {}, -1, 0, {}, 0},
        {"never the stack", [](Owner& o, World& w) { o.stack({1, 2}, w); }, {}, -1, 0, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.controls = {{0x300, 0x31}, {0x400, 0x41}, {0x500, 0x51}};
        Owner o;
        c.place(o, w);
        int source = 77;
        EXPECT_EQ(object_select_secondary_442d70(o.view(), source, selector_services(w)), c.result);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(w.calls, c.calls);
    }
}

TEST(ObjectStateSelectors, MissingServicesAnswerZero) {
    // The hole counts outlive a single test, and other tests also call with empty services, so
    // they are cleared for the exact counts below.
    service_hole_reset_for_tests();
    Owner o;
    World w;
    place_all(o, w);
    PcObjectSelectorGlobals globals{0x900, 1, 1};
    int source = 0;
    // With the child's flag down the pending screen is not held back; the list head is still the
    // source found.
    o.bytes[1172] = 0;
    EXPECT_EQ(object_select_primary_442cb0(o.view(), source, globals, PcObjectSelectorServices{}), 5u);
    EXPECT_EQ(globals.pending, 0);
    EXPECT_EQ(object_select_secondary_442d70(o.view(), source, PcObjectSelectorServices{}), 0u);
    EXPECT_EQ(source, 3);
    // One question from each selector, both for the list head's control. The pending screen's
    // display accounts for the single void call.
    EXPECT_EQ(service_hole_count("r063_virtual", "s.call_virtual_u32"), 2u);
    EXPECT_EQ(service_hole_count("r063_void", "s.call_void_handle"), 1u);
}

// The stack top is displayed first, then list head, child and overlay, and the block at 1308 last.
// Handles 0 and lowered flags are skipped, but the block is called even when no screen is.
TEST(ObjectStateDisplay, OrderOfTheDisplays) {
    struct Case {
        const char* name;
        void (*place)(Owner&, World&);
        Lines calls;
    };
    const std::string captions = text("embedded", {0x446A50, 1308});
    const Case cases[] = {
        {"all four", place_all,
         {text("virtual", {0x101, 12}), text("virtual", {0x300, 12}), text("virtual", {0x400, 12}),
          text("virtual", {0x500, 12}), captions}},
        {"handles 0 skipped", [](Owner& o, World&) { o.child(0); o.overlay(0); }, {captions}},
        {"flags down skipped", [](Owner& o, World&) { o.child(0x400, false); o.overlay(0x500, false); }, {captions}},
        {"list count 0 skipped", [](Owner& o, World&) { o.list(0x300, 0); }, {captions}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Owner o;
        c.place(o, w);
        object_dispatch_state_442e00(o.view(), state_services(w));
        EXPECT_EQ(w.calls, c.calls);
    }
    service_hole_reset_for_tests();
    World w;
    Owner o;
    place_all(o, w);
    object_dispatch_state_442e00(o.view(), PcObjectStateServices{});
    EXPECT_EQ(service_hole_count("r064_virtual_void", "s.call_virtual_void"), 4u);
    EXPECT_EQ(service_hole_count("r064_embedded_void", "s.call_embedded_void"), 1u);
    // The missing block is found before the first display: four screens are placed, yet no call is
    // recorded.
    EXPECT_THROW(object_dispatch_state_442e00(Bytes(o.bytes.data(), 1308), state_services(w)), std::out_of_range);
    EXPECT_TRUE(w.calls.empty());
}

TEST(ObjectStateCodes, HeaderCodesOfEveryClass) {
    struct Case {
        u32 cls;
        u32 flags0;
        u32 flags1;
    };
    // The stack holds class 37 below the top, so class 46 shows 37's header.
    const Case cases[] = {
        {0, kNone, kNone}, {1, 0x440051, 0x440051}, {2, 0x440058, 0x440058}, {3, 0x440050, 0x440050},
        {4, 0x44004F, 0x44004F}, {5, 0x440054, 0x440054}, {6, 0x440050, 0x440050}, {7, 0x440050, 0x440050},
        {8, 0x440050, 0x440050}, {9, kNone, kNone}, {10, 0x440053, 0x440053}, {11, 0x440052, 0x440052},
        {12, 0x440052, 0x440052}, {13, 0x440052, 0x440052}, {14, kNone, kNone}, {15, kNone, kNone},
        {16, kNone, kNone}, {17, kNone, kNone}, {18, kNone, kNone}, {19, kNone, kNone},
        {20, kNone, kNone}, {21, 0x44004A, 0x44004A}, {22, kNone, kNone}, {23, kNone, kNone},
        {24, 0x44004A, 0x44004A}, {25, kNone, kNone}, {26, kNone, kNone}, {27, kNone, kNone},
        {28, kNone, kNone}, {29, kNone, kNone}, {30, kNone, kNone}, {31, kNone, kNone},
        {32, kNone, kNone}, {33, kNone, kNone}, {34, kNone, kNone}, {35, kNone, kNone},
        {36, 0x440040, 0x440040}, {37, 0x440049, 0x440048}, {38, 0x44004C, 0x44004B}, {39, 0x44005B, 0x44005A},
        {40, kNone, kNone}, {41, kNone, kNone}, {42, kNone, kNone}, {43, 0x440059, 0x440059},
        {44, 0x44004E, 0x44004E}, {45, kNone, kNone}, {46, 0x440049, 0x440048}, {47, 0x440050, 0x440050},
        {48, kNone, kNone}, {49, 0x440056, 0x440056}, {50, 0x440056, 0x440056}, {51, 0x440056, 0x440056},
        {52, 0x440056, 0x440056}, {53, 0x440056, 0x440056}, {54, kNone, kNone}, {55, 0x440054, 0x440054},
        {56, kNone, kNone}, {57, 0x440056, 0x440056}, {58, 0x440054, 0x440054}, {59, 0x440054, 0x440054},
        {60, 0x440054, 0x440054}, {61, kNone, kNone},
    };
    // Both flag values are tried for each class; only 37, 38 and 39 change with them, and 46
    // through the 37 below it.
    for (const auto& c : cases) {
        for (u32 flags : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << c.cls << " flags " << flags);
            World w;
            Owner o;
            o.stack({37, 46}, w);
            o.view().put32(524, flags);
            EXPECT_EQ(object_event_dispatch_4432b0(o.view(), c.cls, state_services(w)), flags ? c.flags1 : c.flags0);
            // Only the previous-state class asks for the stack.
            EXPECT_EQ(w.calls.size(), c.cls == 46 ? 1u : 0u);
        }
    }
}

// Either of the two lowest bits of the word at 524 picks the second code: flags 2 gives class 38
// the code 0x44004B, while flags 4 leaves class 39 at 0x44005B. Class 46 borrows the header of the
// state below it just once, so 46 over 46 ends with no code instead of looping.
TEST(ObjectStateCodes, HeaderEdges) {
    struct Case {
        const char* name;
        std::vector<u32> stack;
        u32 flags;
        u32 cls;
        u32 code;
    };
    const Case cases[] = {
        {"bit 1 of the flags", {}, 2, 38, 0x44004B},
        {"bit 2 is not read", {}, 4, 39, 0x44005B},
        {"class 83", {}, 0, 83, kNone},
        {"class above the table", {}, 0, 0x80000000u, kNone},
        {"previous state 0 has no header", {0, 46}, 0, 46, kNone},
        {"no previous state", {46}, 0, 46, kNone},
        {"previous state above the table", {61, 46}, 0, 46, kNone},
        {"previous state of its own kind", {46, 46}, 0, 46, kNone},
        {"previous state with a header", {44, 46}, 0, 46, 0x44004E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Owner o;
        int level = 0;
        for (u32 cls : c.stack) {
            ++level;
            o.view().put32(640 + 4 * level, 0x100 + level);
            w.classes[0x100 + level] = cls;
        }
        o.view().puti(1156, level);
        o.view().put32(524, c.flags);
        EXPECT_EQ(object_event_dispatch_4432b0(o.view(), c.cls, state_services(w)), c.code);
    }
    Owner o;
    // The flags word takes bytes 524 to 527, so one byte of it is missing.
    EXPECT_THROW(object_event_dispatch_4432b0(Bytes(o.bytes.data(), 527), 1, PcObjectStateServices{}),
                 std::out_of_range);
}

TEST(ObjectStateCodes, StatusCodesOfEveryClass) {
    struct Case {
        u32 cls;
        u32 code;
    };
    // The history holds class 37 below its top.
    const Case cases[] = {
        {0, 0x440094}, {1, 0x440094}, {2, 0x44008E}, {3, 0x440093}, {4, 0x440092}, {5, 0x44008B},
        {6, 0x440093}, {7, 0x440093}, {8, 0x440093}, {9, kNone}, {10, 0x440096}, {11, 0x440095},
        {12, 0x440095}, {13, 0x440095}, {14, kNone}, {15, kNone}, {16, kNone}, {17, kNone},
        {18, kNone}, {19, kNone}, {20, kNone}, {21, 0x440094}, {22, kNone}, {23, kNone},
        {24, 0x440094}, {25, kNone}, {26, kNone}, {27, kNone}, {28, kNone}, {29, kNone},
        {30, kNone}, {31, kNone}, {32, kNone}, {33, kNone}, {34, kNone}, {35, kNone},
        {36, 0x44008F}, {37, 0x44008F}, {38, 0x44008F}, {39, 0x44008F}, {40, kNone}, {41, kNone},
        {42, kNone}, {43, 0x440096}, {44, 0x44008B}, {45, kNone}, {46, 0x44008F}, {47, kNone},
        {48, 0x440090}, {49, 0x440090}, {50, 0x440090}, {51, 0x440090}, {52, 0x440090}, {53, 0x440090},
        {54, kNone}, {55, 0x44008B}, {56, kNone}, {57, 0x440090}, {58, 0x44008B}, {59, 0x44008B},
        {60, 0x44008B}, {61, kNone},
    };
    World w;
    // A second owner, whose stack is read for class 46 alone; its previous state 37 makes 46
    // answer 0x44008F.
    Owner history;
    history.stack({37, 46}, w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        Owner o;
        o.bytes[3476] = 1;
        EXPECT_EQ(object_state_code_443ff0(o.view(), c.cls, history.view(), state_services(w)), c.code);
        // The byte at 3476 switches the codes off: at 0 each class gives no code, whatever its
        // entry above.
        o.bytes[3476] = 0;
        EXPECT_EQ(object_state_code_443ff0(o.view(), c.cls, history.view(), state_services(w)), kNone);
    }
    // The owner's own stack is not the history.
    Owner o;
    o.bytes[3476] = 1;
    World other;
    o.stack({44, 46}, other);
    EXPECT_EQ(object_state_code_443ff0(o.view(), 46, history.view(), state_services(w)), 0x44008Fu);
    Owner looping;
    // Stacking in the same World gives handles 0x101 and 0x102 class 46, which changes what
    // history's handles answer too. Checks that need history's 37 have to come before this line.
    looping.stack({46, 46}, w);
    EXPECT_EQ(object_state_code_443ff0(o.view(), 46, looping.view(), state_services(w)), kNone);
    Owner shallow;
    shallow.stack({46}, w);
    // At depth 1 there is no state below the top, so the previous state is 83, which has no code.
    EXPECT_EQ(object_state_code_443ff0(o.view(), 46, shallow.view(), state_services(w)), kNone);
    EXPECT_EQ(object_state_code_443ff0(o.view(), 61, history.view(), state_services(w)), kNone);
    // The view ends right before the switch byte at 3476.
    EXPECT_THROW(object_state_code_443ff0(Bytes(o.bytes.data(), 3476), 1, history.view(), state_services(w)),
                 std::out_of_range);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
