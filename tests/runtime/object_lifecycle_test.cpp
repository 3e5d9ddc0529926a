/*
 * Runs the owner's init, teardown, commit, readiness and shutdown routines on a plain byte buffer,
 * with the service callbacks replaced by recorders. A World travels through the service tables as
 * the user pointer; the recorders append one text line per call to it and take their answers from
 * its maps. Each test sets up an Owner or a globals struct, makes one call per table row, then
 * compares the recorded lines, whose order matters, and the bytes or fields left behind. Where a
 * GuestDiff is used, it is taken after the setup and before the call, so that only the routine's
 * own writes count. Service hole counts outlive a test, so each test resets them first.
 */
#include "runtime/object_lifecycle.h"
#include "tests/runtime/recorded_calls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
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
using velora::driving::test::raised;

using namespace velora::driving;
using u32 = std::uint32_t;
using Lines = std::vector<std::string>;
namespace ol = owner_layout;

// Every call is recorded in order; answers come from maps.
struct World {
    // A handle missing here is answered with class 83 by class_of.
    std::map<u32, u32> classes;       // class word of a handle
    std::map<u32, std::uint8_t> u8s;  // answer of a u8 routine
    // Keyed by the two arguments in call order, so {8, 7} and {7, 8} are different questions. A
    // missing pair answers false.
    std::map<std::pair<u32, u32>, bool> pairs;
    Lines calls;
};
World& world(void* u) { return *static_cast<World*>(u); }

// Records the offset and leaves the Bytes out, so the expected lines do not depend on where the
// buffer lies. Numbers appear in hexadecimal without a prefix: offset 0x51c reads "51c".
void embedded(void* u, u32 routine, Bytes, unsigned long offset) { world(u).calls.push_back(text("embedded", {routine, offset})); }
u32 embedded_u32(void* u, u32 routine, Bytes, unsigned long offset) {
    world(u).calls.push_back(text("embedded", {routine, offset}));
    return 0;
}
void handle_void(void* u, u32 routine, u32 handle) { world(u).calls.push_back(text("void", {routine, handle})); }
// Takes the slot before the handle, while call_virtual takes the handle first. Both write the
// handle first, so "virtual a1 10 0" means handle a1, slot 10, argument 0 in either form.
u32 handle_virtual(void* u, u32 slot, u32 handle, u32 arg) {
    world(u).calls.push_back(text("virtual", {handle, slot, arg}));
    return 0;
}
u32 global2(void* u, u32 routine, u32 a, u32 b) {
    world(u).calls.push_back(text("global", {routine, a, b}));
    return 0;
}
u32 global3(void* u, u32 routine, u32 a, u32 b, u32 c) {
    world(u).calls.push_back(text("global", {routine, a, b, c}));
    return 0;
}
u32 call_virtual(void* u, u32 handle, u32 slot, u32 a, u32 b) {
    world(u).calls.push_back(text("virtual", {handle, slot, a, b}));
    return 0;
}
// Answers without recording, so class queries do not appear in the expected lines. The count check
// keeps an unknown handle from being inserted with class 0.
u32 class_of(void* u, u32, u32 handle) {
    auto& w = world(u);
    return w.classes.count(handle) ? w.classes[handle] : 83;
}
void control_void(void* u, u32 routine, u32 a) { world(u).calls.push_back(text("void", {routine, a})); }
void control_void_arg(void* u, u32 routine, u32 a, u32 b) { world(u).calls.push_back(text("void", {routine, a, b})); }
// The lookup by routine yields 0 when the test has set no answer.
std::uint8_t control_u8(void* u, u32 routine, u32 a) {
    world(u).calls.push_back(text("u8", {routine, a}));
    return world(u).u8s[routine];
}
bool control_pair(void* u, u32 routine, u32 a, u32 b) {
    world(u).calls.push_back(text("pair", {routine, a, b}));
    return world(u).pairs[{a, b}];
}
std::int8_t control_i8(void* u, u32 routine, u32 a) {
    world(u).calls.push_back(text("i8", {routine, a}));
    return 0;
}

PcRuntimeControlServices control_of(World& w) {
    PcRuntimeControlServices s{};
    s.user = &w;
    s.call_void = control_void;
    s.call_void_arg = control_void_arg;
    s.call_u8 = control_u8;
    s.call_u32 = class_of;
    s.call_bool_pair = control_pair;
    s.call_i8 = control_i8;
    return s;
}

// The table has two user pointers, and handle_void goes with the second. Both point at the same
// World, so the calls of both groups land in one list and their relative order can be checked.
PcObjectRuntimeTeardownServices teardown_of(World& w) {
    PcObjectRuntimeTeardownServices s{};
    s.user = &w;
    s.reset_runtime = embedded_u32;
    s.handle_virtual = handle_virtual;
    s.global_call = global2;
    s.second_user = &w;
    s.handle_void = handle_void;
    return s;
}

// A zeroed owner of full size. The view only refers to the vector, so the Owner must outlive any
// view taken from it.
struct Owner {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ol::kSize, 0);
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
    // Writes the depth twice, as the 32-bit stack depth and as the byte that opens the pair
    // stacks.
    void stack(std::initializer_list<u32> handles) {
        int level = 0;
        // Levels count from 1: the first handle goes to kStack + 4 and the word at kStack itself
        // is not written. Three handles fill levels 1 to 3 and give a depth of 3.
        for (u32 h : handles) view().put32(ol::kStack + 4 * ++level, h);
        view().puti(ol::kStackDepth, level);
        bytes[ol::kPairDepth] = static_cast<std::uint8_t>(level);
    }
};

TEST(ObjectLifecycle, InitFillsRowsAndLeavesTheRest) {
    service_hole_reset_for_tests();
    struct Case {
        unsigned char quiet;
        std::int32_t header_handle;
        std::int32_t keep;
        u32 state;
        Lines calls;
    };
    // In the first row the header's handle 51 is released and the state becomes 3. The second sets
    // the quiet argument and the record's word at +36 together, and expects state 0 and no
    // release. In the third the handle is -1, so there is nothing to release.
    const Case cases[] = {
        {0, 0x51, 0, 3, {"embedded 4470f0 51c", "void 4285a0 51"}},
        {1, 0x51, 1, 0, {"embedded 4470f0 51c"}},
        {0, -1, 0, 3, {"embedded 4470f0 51c"}},
    };
    for (const Case& c : cases) {
        World w;
        Owner o;
        Bytes v = o.view();
        // With every byte at 0x5A, a field that init clears stands out from one it leaves alone.
        // The depth and the count are set after this, since the fill would overwrite them.
        std::fill(o.bytes.begin(), o.bytes.end(), std::uint8_t{0x5A});
        v.puti(ol::kStackDepth, 7);
        v.puti(ol::kListCount, 2);
        v.puti(ol::kHeaderRecord + 8, c.header_handle);
        v.puti(ol::kHeaderRecord + 36, c.keep);
        std::array<PcObjectEventCallbackEntry, kCallbackTableSize> table;
        // Marks each entry, so that those init passes over can be counted afterwards.
        table.fill({999, 0xDEAD});
        PcObjectRuntimeInitServices s{&w, embedded, &w, handle_void};
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        EXPECT_TRUE(object_runtime_init_4436c0(v, table, c.quiet, s));
        // In the row with -1 the handle already holds 0xFFFFFFFF, so storing -1 there changes no
        // byte. That row is covered by the single checks further down.
        if (c.header_handle != -1) {
            // The owner's whole difference (offsets standing for addresses):
            // state, commit, class and the 128 state entries; the work word
            // and the phase; both pair stacks and their depth; the overlay
            // and the child; the header's handle and its u64 at +40; the
            // header codes and flags; the status line. The stack depth and
            // the list count stay.
            velora::test_support::GuestWrites want;
            want.u32(ol::kState, c.state).u32(ol::kCommit, 5).u32(ol::kClass, 0);
            for (std::size_t i = 0; i < ol::kStateTableCount; ++i) want.u32(ol::kStateTable + 4 * i, 83);
            want.u32(ol::kWork, 0).u32(ol::kPhase, 0);
            want.bytes(ol::kPairDepth, std::vector<std::uint8_t>(ol::kPairEnd - ol::kPairDepth, 0));
            want.u32(ol::kOverlay, 0).u8(ol::kOverlayUp, 0).u32(ol::kChild, 0).u8(ol::kChildUp, 0);
            want.u32(ol::kHeaderRecord + 8, 0xFFFFFFFF).bytes(ol::kHeaderRecord + 40, std::vector<std::uint8_t>(8, 0));
            want.u32(ol::kHeaderRequested, 0xFFFFFFFF).u32(ol::kHeaderCurrent, 0xFFFFFFFF).u8(3312, 0).u8(3313, 0);
            want.u8(ol::kStatusActive, 1);
            EXPECT_TRUE(d.wrote(want)) << int(c.quiet);
        }

        int untouched = 0;
        // An entry either still holds both marker values or has its own index as class; nothing in
        // between passes. Exactly 22 entries must be left alone.
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i].cls == 999 && table[i].factory == 0xDEAD) {
                ++untouched;
            } else {
                EXPECT_EQ(table[i].cls, i);
            }
        }
        EXPECT_EQ(untouched, 22);
        EXPECT_EQ(table[74].factory, 0x442950u);
        EXPECT_EQ(w.calls, c.calls);
        EXPECT_EQ(v.i32(ol::kStackDepth), 7);
        EXPECT_EQ(v.i32(ol::kListCount), 2);
        // The clearing runs from the depth byte up to, but not including, kPairEnd, whose 0x5A
        // must survive. A range one byte too long would fail the next check.
        for (std::size_t b = ol::kPairDepth; b < ol::kPairEnd; ++b) ASSERT_EQ(o.bytes[b], 0) << b;
        EXPECT_EQ(o.bytes[ol::kPairEnd], 0x5A);
        for (std::size_t i = 0; i < ol::kStateTableCount; ++i) ASSERT_EQ(v.u32(ol::kStateTable + 4 * i), 83u);
        EXPECT_EQ(v.u32(ol::kState), c.state);
        EXPECT_EQ(v.u32(ol::kCommit), 5u);
        EXPECT_EQ(v.u32(ol::kClass), 0u);
        EXPECT_EQ(v.u32(ol::kWork), 0u);
        EXPECT_EQ(v.u32(ol::kOverlay) | v.u32(ol::kChild) | o.bytes[ol::kOverlayUp] | o.bytes[ol::kChildUp], 0u);
        EXPECT_EQ(v.i32(ol::kHeaderRecord + 8), -1);
        EXPECT_EQ(v.i32(ol::kHeaderRequested), -1);
        EXPECT_EQ(v.i32(ol::kHeaderCurrent), -1);
        EXPECT_EQ(o.bytes[3312] | o.bytes[3313], 0);
        EXPECT_EQ(v.u32(ol::kPhase), 0u);
        EXPECT_EQ(o.bytes[ol::kStatusActive], 1);
    }
    // A view of 3476 bytes is too short for init, which must answer with out_of_range even though
    // no services are supplied.
    Owner small;
    std::array<PcObjectEventCallbackEntry, kCallbackTableSize> table{};
    EXPECT_THROW(object_runtime_init_4436c0(Bytes(small.bytes.data(), 3476), table, 0, {}), std::out_of_range);
}

TEST(ObjectLifecycle, TeardownReleasesInOrder) {
    service_hole_reset_for_tests();
    // The global calls that close a complete teardown, in this order. A run that stops on a bad
    // count records none of them.
    const Lines banks = {"global 428600 0 0", "global 4299c0 44 1", "global 4299c0 47 1", "global 42dfb0 44 1",
                         "global 42dfb0 47 1"};
    struct Case {
        const char* name;
        std::function<void(Owner&)> setup;
        Lines releases;
        const char* error;
    };
    // Each held handle takes two calls, slot 10 with 0 and then slot 0 with 1. The stack goes
    // first, from level 1 upwards, then the list, then the child.
    const Case cases[] = {
        {"empty", [](Owner&) {}, {}, ""},
        {"stack list child overlay",
         [](Owner& o) {
             // Level 2 holds zero and is passed over, so the calls go from a1 straight to a3.
             o.stack({0xA1, 0, 0xA3});
             o.view().put32(ol::kList, 0xB1);
             o.view().put32(ol::kList + 4, 0);
             o.view().puti(ol::kListCount, 2);
             o.view().put32(ol::kChild, 0xC1);
             o.bytes[ol::kChildUp] = 1;
             o.view().put32(ol::kOverlay, 0xD1);
             // The overlay has a handle but its flag is clear, so no line for d1 is expected. The
             // flag decides, not the handle.
             o.bytes[ol::kOverlayUp] = 0;
         },
         {"virtual a1 10 0", "virtual a1 0 1", "virtual a3 10 0", "virtual a3 0 1", "virtual b1 10 0",
          "virtual b1 0 1", "virtual c1 10 0", "virtual c1 0 1"},
         ""},
        {"depth 128, the last level held",
         [](Owner& o) {
             // Levels 1 to 127 are zero and are skipped. The two lines for a8 show that the walk
             // includes level 128 itself; a depth of 129 is refused before any handle is released.
             o.view().put32(ol::kStack + 4 * 128, 0xA8);
             o.view().puti(ol::kStackDepth, 128);
         },
         {"virtual a8 10 0", "virtual a8 0 1"}, ""},
        {"depth 129", [](Owner& o) { o.view().puti(ol::kStackDepth, 129); }, {}, "r070 first runtime handle count"},
        {"list 33",
         [](Owner& o) {
             o.stack({0xA1});
             // The list's count is checked only after the stack has been released, so the lines
             // for a1 are still recorded before the error.
             o.view().puti(ol::kListCount, 33);
         },
         {"virtual a1 10 0", "virtual a1 0 1"},
         "r070 second runtime handle count"},
    };
    for (const Case& c : cases) {
        World w;
        Owner o;
        Bytes v = o.view();
        v.puti(ol::kHeaderRecord + 8, 0x61);
        v.puti(ol::kStatusRecord + 8, 0x62);
        v.put32(ol::kWork, 9);
        // The pair stacks and the two records' u64 at +40 hold patterns, so
        // their clearing shows.
        std::fill(o.bytes.begin() + ol::kPairDepth, o.bytes.begin() + ol::kPairEnd, std::uint8_t{0x5A});
        for (const std::size_t record : {ol::kHeaderRecord, ol::kStatusRecord}) v.put32(record + 40, 0x5A5A5A5A);
        // Runs after the patterns are laid down, because stack() writes the pair depth byte, which
        // lies inside the patterned range.
        c.setup(o);
        // Read before the call, since the teardown clears these fields and the expected writes
        // depend on what was held.
        const bool held_child = o.bytes[ol::kChildUp] != 0, held_overlay = o.bytes[ol::kOverlayUp] != 0;
        const bool deep = v.i32(ol::kStackDepth) != 0, listed = v.i32(ol::kListCount) != 0;
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        // Yields the text of the exception, or an empty string when the run completes, which is
        // what an empty error in the table stands for.
        const std::string error = raised([&] { object_runtime_teardown_443c30(v, teardown_of(w)); });
        {
            // The whole difference over the owner: the pair stacks cleared
            // first, then as far as the run gets: the stack's depth, the
            // list's count, the held child's (and overlay's) handle and
            // flag, both sprites dropped (handle -1, the u64 at +40 clear),
            // the phase 4 and the word at 532 clear. The handles of the
            // stack and the list stay.
            velora::test_support::GuestWrites want;
            want.bytes(ol::kPairDepth, std::vector<std::uint8_t>(ol::kPairEnd - ol::kPairDepth, 0));
            // The two failing rows stop at different points: with a list count of 33 the stack's
            // depth is already back to 0, while a depth of 129 stays as it was. Neither reaches
            // the list, the child or the sprites.
            const bool stack_done = std::string(c.error) != "r070 first runtime handle count";
            if (stack_done && deep) want.u32(ol::kStackDepth, 0);
            if (*c.error == 0) {
                if (listed) want.u32(ol::kListCount, 0);
                if (held_child) want.u32(ol::kChild, 0).u8(ol::kChildUp, 0);
                if (held_overlay) want.u32(ol::kOverlay, 0).u8(ol::kOverlayUp, 0);
                for (const std::size_t record : {ol::kHeaderRecord, ol::kStatusRecord})
                    want.u32(record + 8, 0xFFFFFFFF).bytes(record + 40, std::vector<std::uint8_t>(8, 0));
                want.u32(ol::kPhase, 4).u32(ol::kWork, 0);
            }
            EXPECT_TRUE(d.wrote(want)) << c.name;
        }
        EXPECT_EQ(error, c.error) << c.name;
        // The runtime reset is the first call in each row, the failing ones included, as it comes
        // before either count is checked.
        Lines expected = {"embedded 447090 0"};
        expected.insert(expected.end(), c.releases.begin(), c.releases.end());
        if (*c.error == 0) {
            // The header's sprite 61 and then the status line's 62 are released after the screens,
            // and the global calls follow them.
            expected.insert(expected.end(), {"void 4285a0 61", "void 4285a0 62"});
            expected.insert(expected.end(), banks.begin(), banks.end());
            EXPECT_EQ(v.i32(ol::kStackDepth), 0) << c.name;
            EXPECT_EQ(v.i32(ol::kListCount), 0) << c.name;
            EXPECT_EQ(v.u32(ol::kChild) | o.bytes[ol::kChildUp], 0u) << c.name;
            EXPECT_EQ(v.i32(ol::kHeaderRecord + 8), -1) << c.name;
            EXPECT_EQ(v.i32(ol::kStatusRecord + 8), -1) << c.name;
            EXPECT_EQ(v.u32(ol::kPhase), 4u) << c.name;
            EXPECT_EQ(v.u32(ol::kWork), 0u) << c.name;
            EXPECT_EQ(o.bytes[ol::kPairDepth], 0) << c.name;
        }
        EXPECT_EQ(w.calls, expected) << c.name;
    }
    // The overlay's handle stays when its flag is clear.
    World w;
    Owner o;
    // The flag is still 0 from the zeroed buffer, so the teardown neither releases the handle nor
    // clears it.
    o.view().put32(ol::kOverlay, 0xD1);
    object_runtime_teardown_443c30(o.view(), teardown_of(w));
    EXPECT_EQ(o.view().u32(ol::kOverlay), 0xD1u);
}

TEST(ObjectLifecycle, CommitByRequest) {
    service_hole_reset_for_tests();
    struct Case {
        u32 request;
        std::int32_t mode;
        Lines globals;
    };
    // The stack is empty here, so only the request decides. Request 3 makes two global calls, in
    // this order, and takes the mode from 21 to 13; request 2 makes one and takes it to 7;
    // requests 0 and 1 only set 13; request 4 leaves 21 alone.
    const Case cases[] = {
        {0, 13, {}},
        {1, 13, {}},
        {2, 7, {"global 43f870 0 0 1"}},
        {3, 13, {"global 4957e0 0 0 0", "global 44da00 0 0 2"}},
        {4, 21, {}},
    };
    for (const Case& c : cases) {
        World w;
        Owner o;
        Bytes v = o.view();
        v.put32(ol::kCommit, c.request);
        // 21 is neither 7 nor 13, so a mode the commit has written can be told from one it has
        // left.
        v.puti(ol::kModeRequest, 21);
        v.put32(ol::kFlags, 0x11223344);
        PcObjectRuntimeSnapshot444350 snap;
        PcObjectStateServices states{&w, nullptr, nullptr, class_of};
        PcObjectRuntimeCommitServices s{&w, embedded, global3, call_virtual};
        object_runtime_commit_444350(v, snap, states, control_of(w), s);
        // The embedded call on offset 4 comes before any global or virtual call, whatever the
        // request.
        Lines expected = {"embedded 4eec80 4"};
        expected.insert(expected.end(), c.globals.begin(), c.globals.end());
        EXPECT_EQ(w.calls, expected) << c.request;
        EXPECT_EQ(v.i32(ol::kModeRequest), c.mode) << c.request;
        EXPECT_EQ(snap.bytes[0], c.request);
        // The snapshot begins four bytes into the owner, so owner offset n is found at n - 4. The
        // word 0x11223344 is stored low byte first, which puts 0x44 at its first offset.
        EXPECT_EQ(snap.bytes[ol::kFlags - 4], 0x44);
        // The owner's buffer was zero, so the 83 is put there by the commit and is no leftover of
        // the setup.
        EXPECT_EQ(snap.bytes[ol::kStateTable - 4], 83);
        EXPECT_EQ(snap.had_screens, 0);
    }
}

TEST(ObjectLifecycle, CommitClosesStackedScreens) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        // The arrays behind these lists live as long as the table, because the table is an
        // aggregate initialised in place. A Case copied out of it would not keep them alive.
        std::initializer_list<u32> stack;
        Lines calls;
        int pair_depth;
    };
    // A screen gets slot 10 twice and then slot 0 with 1 and 1, from level 1 upwards. A zero
    // handle still gets the first slot 10 call, unlike in the teardown, but neither of the others.
    // It also leaves the pair depth one higher: two levels start at 2 and end at 1.
    const Case cases[] = {
        {"three screens",
         {0xA1, 0xA2, 0xA3},
         {"virtual a1 10 0 0", "virtual a1 10 0 0", "virtual a1 0 1 1", "virtual a2 10 0 0", "virtual a2 10 0 0",
          "virtual a2 0 1 1", "virtual a3 10 0 0", "virtual a3 10 0 0", "virtual a3 0 1 1"},
         0},
        {"zero handle", {0, 0xA2}, {"virtual 0 10 0 0", "virtual a2 10 0 0", "virtual a2 10 0 0", "virtual a2 0 1 1"}, 1},
    };
    for (const Case& c : cases) {
        World w;
        Owner o;
        Bytes v = o.view();
        o.stack(c.stack);
        w.classes = {{0xA1, 5}, {0xA2, 6}, {0xA3, 7}};
        PcObjectRuntimeSnapshot444350 snap;
        PcObjectStateServices states{&w, nullptr, nullptr, class_of};
        PcObjectRuntimeCommitServices s{&w, embedded, global3, call_virtual};
        object_runtime_commit_444350(v, snap, states, control_of(w), s);
        Lines expected = {"embedded 4eec80 4"};
        expected.insert(expected.end(), c.calls.begin(), c.calls.end());
        EXPECT_EQ(w.calls, expected) << c.name;
        EXPECT_EQ(snap.had_screens, 1) << c.name;
        // The second state entry, four bytes on, holds class 6, that of the screen a2 on level 2.
        // Entry i thus belongs to level i + 1, and the snapshot keeps the classes of screens that
        // the commit then closes.
        EXPECT_EQ(snap.bytes[ol::kStateTable - 4 + 4], 6) << c.name;
        EXPECT_EQ(v.i32(ol::kStackDepth), 0) << c.name;
        EXPECT_EQ(o.bytes[ol::kPairDepth], c.pair_depth) << c.name;
    }
    World w;
    Owner o;
    // One past the 128 levels that the teardown accepts. The commit refuses it too, with a text of
    // its own.
    o.view().puti(ol::kStackDepth, 129);
    PcObjectRuntimeSnapshot444350 snap;
    PcObjectStateServices states{&w, nullptr, nullptr, class_of};
    EXPECT_EQ(raised([&] { object_runtime_commit_444350(o.view(), snap, states, control_of(w), {}); }),
              "r064 state-table count");
}

TEST(ObjectLifecycle, Readiness) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        u32 overlay;
        u32 handle;
        u32 target;
        u32 mode;
        std::uint8_t gate;
        std::map<std::pair<u32, u32>, bool> pairs;
        bool ready;
    };
    // An overlay of class 14 answers no even with the gate open, mode 1 and both pairs true; class
    // 13 does not block. Otherwise one of these is enough: the gate, mode 1, a true pair of target
    // and session, or a true pair of the session with itself.
    const Case cases[] = {
        {"gate only", 0, 0, 0, 0, 1, {}, true},
        {"nothing", 0, 0, 0, 0, 0, {}, false},
        {"overlay class 14", 0xE1, 7, 8, 1, 1, {{{8, 7}, true}, {{7, 7}, true}}, false},
        {"overlay other class", 0xE2, 0, 0, 0, 1, {}, true},
        {"target pair", 0, 7, 8, 0, 0, {{{8, 7}, true}}, true},
        {"own pair", 0, 7, 8, 0, 0, {{{7, 7}, true}}, true},
        {"same target not asked", 0, 7, 7, 0, 0, {{{7, 7}, false}}, false},
        {"mode 1", 0, 0, 0, 1, 0, {}, true},
    };
    for (const Case& c : cases) {
        World w;
        w.classes = {{0xE1, 14}, {0xE2, 13}};
        // The target comes first in a pair key: with handle 7 and target 8 the question is {8, 7}.
        w.pairs = c.pairs;
        Owner o;
        o.view().put32(ol::kOverlay, c.overlay);
        PcRuntimeControlGlobals g{};
        g.session_handle = c.handle;
        g.target_session = c.target;
        g.session_mode = c.mode;
        g.gate = c.gate;
        const velora::test_support::GuestDiff d(std::span<const std::uint8_t>(o.bytes), 0);
        EXPECT_EQ(runtime_ready_441260(o.view(), g, control_of(w)), c.ready) << c.name;
        EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites())) << c.name;  // a question: nothing of the owner written
    }
}

TEST(ObjectLifecycle, ShutdownAndSessionControl) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        std::uint8_t active, busy;
        u32 handle;
        std::uint8_t still_open;
        Lines calls;
        std::uint8_t finished, active_after;
    };
    // A busy or inactive runtime returns at once, without calls and without setting finished. With
    // handle 0 the three session calls are skipped but the finish call is still made, and its
    // answer becomes the new session_active: 1 keeps it active, 0 ends it.
    const Case cases[] = {
        {"busy", 1, 1, 5, 0, {}, 0, 1},
        {"inactive", 0, 0, 5, 0, {}, 0, 0},
        {"no session", 1, 0, 0, 1, {"u8 4946e0 83612c"}, 1, 1},
        {"session",
         1,
         0,
         5,
         0,
         {"void 453c40 5", "void 490530 830bec 0", "void 4411e0 5", "u8 4946e0 83612c"},
         1,
         0},
    };
    for (const Case& c : cases) {
        World w;
        w.u8s[0x4946E0] = c.still_open;
        // Nine bytes are the least that will do, since index 8 is written. The 0xFF fill makes the
        // cleared bytes 5, 7 and 8 visible and shows that byte 6 is left alone.
        std::vector<std::uint8_t> session(9, 0xFF);
        PcRuntimeControlGlobals g{};
        g.session_active = c.active;
        g.shutdown_busy = c.busy;
        g.session_handle = c.handle;
        g.listener_word = 0x77;
        runtime_shutdown_4411a0(g, Bytes(session.data(), session.size()), control_of(w));
        EXPECT_EQ(w.calls, c.calls) << c.name;
        EXPECT_EQ(g.finished, c.finished) << c.name;
        EXPECT_EQ(g.session_active, c.active_after) << c.name;
        // Only the row with a live session records more than one call, and only there are the
        // listener word and the session bytes cleared.
        const bool reset = c.calls.size() > 1;
        EXPECT_EQ(g.listener_word, reset ? 0u : 0x77u) << c.name;
        EXPECT_EQ(session[5] == 0 && session[7] == 0 && session[8] == 0 && session[6] == 0xFF, reset) << c.name;
    }
    PcRuntimeControlGlobals g{};
    g.session_active = 1;
    g.session_handle = 5;
    // One byte short of index 8. The call must throw before it reaches any service, so that a
    // session is not left half closed; the empty call list checks this.
    std::vector<std::uint8_t> short_session(8, 0);
    World w;
    EXPECT_THROW(runtime_shutdown_4411a0(g, Bytes(short_session.data(), 8), control_of(w)), std::out_of_range);
    EXPECT_TRUE(w.calls.empty());

    // The gate is kept as the byte given: 3 comes back as 3 and is not reduced to 1.
    runtime_set_gate_454220(g, 3);
    EXPECT_EQ(runtime_get_gate_454230(g), 3);
    w.u8s[0x4946E0] = 2;
    // The service's answer is passed on unchanged, 2 here, and finished is set as well.
    EXPECT_EQ(runtime_finish_454240(g, control_of(w)), 2);
    EXPECT_EQ(g.finished, 1);
    // Without a u8 service the answer is 0 and the gap is counted under the routine's and the
    // member's name. The count of exactly 1 relies on the reset at the top of this test.
    EXPECT_EQ(runtime_finish_454240(g, {}), 0);
    EXPECT_EQ(service_hole_count("r058_u8", "s.call_u8"), 1u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
