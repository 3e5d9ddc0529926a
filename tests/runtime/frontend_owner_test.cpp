/*
 * Drives the owner record's frame function, dispatchers, gates, overlay steps and message queue
 * over recording fakes, and checks both the calls made and the bytes written. A typical test fills
 * a zeroed block, takes a diff of it, makes the call, then compares the log and the list of
 * expected writes; a diff taken earlier would count the setup. World serves the frame function and
 * the dispatchers, while OpenWorld and OpenRig serve the code that opens screens. Screens maps
 * handles to the class numbers by which gates and overlay steps decide. Logs are in hex and the
 * class numbers given to Screens in decimal, so "create 2c" is class 44.
 */
#include "runtime/frontend_owner.h"
#include "tests/runtime/recorded_calls.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/object_records.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::driving::test::text;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

using namespace velora::driving;
using u32 = std::uint32_t;
using Lines = std::vector<std::string>;
namespace ol = owner_layout;

struct World {
    Lines calls;
    // Keyed by the stage word the loader finds; a stage with no entry is left as it is. {12, 14}
    // finishes the load in one frame, {13, 13} leaves it unfinished.
    std::map<u32, u32> stage_after;  // stage word the staged loader leaves
    u32 control_answer = 0;          // primary/secondary control slot answer
    std::uint8_t ready = 1;
};
World& world(void* u) { return *static_cast<World*>(u); }

// Serves every owner routine called by address, but 445500 alone has an effect: it moves the stage
// word as the row says. The others are logged and do nothing.
void call_this(void* u, u32 routine, Bytes owner, unsigned long offset) {
    world(u).calls.push_back(text("this", {routine, offset}));
    if (routine == 0x445500) {
        const u32 stage = owner.u32(ol::kState);
        if (world(u).stage_after.count(stage)) owner.put32(ol::kState, world(u).stage_after[stage]);
    }
}
void action(void* u, u32 routine, Bytes, u32 value, u32 flag) {
    world(u).calls.push_back(text("action", {routine, value, flag}));
}
// Any handle and slot get the same answer, so the log has to tell which screen was asked: "slot 72
// 8" is slot 8 of handle 0x72.
u32 control_slot(void* u, u32 handle, u32 slot) {
    world(u).calls.push_back(text("slot", {handle, slot}));
    return world(u).control_answer;
}
void prepare(void* u, u32 routine, Bytes, unsigned long offset) { world(u).calls.push_back(text("prepare", {routine, offset})); }

struct Owner {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ol::kSize, 0);
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

// The whole difference of a call over a block, by offset within it.
GuestDiff watch(const std::vector<std::uint8_t>& bytes) { return GuestDiff(std::span<const std::uint8_t>(bytes), 0); }

// Members not set here stay zero from the value initialization, the class query in states among
// them. The record points at the World, which must outlive it.
PcRuntimeOwnerServices445be0 services_of(World& w) {
    PcRuntimeOwnerServices445be0 s{};
    s.user = &w;
    s.call_this = call_this;
    s.selectors.user = &w;
    s.selectors.call_virtual_u32 = control_slot;
    s.actions = {&w, action};
    s.commit.user = &w;
    s.commit.prepare = prepare;
    return s;
}

// The timer is the first input times the second, rounded to float, and the step is the difference
// of two rounded timers rather than the frame time itself. 59 and 60 frames give 0x3f7ae5a2 and
// 0x3f7f2645; they lie 0x440a3 units of 2^-24 apart, which is the float 0x3c881460, a few units
// below frame_time.
TEST(FrontendOwner, TimerIsTheRoundedProduct) {
    service_hole_reset_for_tests();
    World w;
    Owner o;
    o.view().put32(ol::kPhase, 7);
    PcObjectRuntimeSnapshot444350 snap;
    PcObjectSelectorGlobals sel;
    const float frame_time = 0.016611295f;
    EXPECT_TRUE(object_runtime_owner_445be0(o.view(), snap, sel, {59.0f, frame_time}, services_of(w)));
    // Taken after the first call, so the expected previous timer is the product for 59 and the
    // diff holds one frame's writes.
    const GuestDiff diff = watch(o.bytes);
    EXPECT_TRUE(object_runtime_owner_445be0(o.view(), snap, sel, {60.0f, frame_time}, services_of(w)));
    // An unknown phase: the timer alone moves.
    EXPECT_TRUE(diff.wrote(GuestWrites()
                               .u32(ol::kTimerPrevious, 0x3f7ae5a2u)
                               .u32(ol::kTimer, 0x3f7f2645u)
                               .u32(ol::kTimerStep, 0x3c881460u)));
    EXPECT_TRUE(w.calls.empty());
}

// One frame per row. Phase 1 runs the staged loader and moves to phase 2 once the stage word is
// 14; 13 is not enough. A control answer of 5 ends phases 2 and 3 with false, and phase 2 also
// requests mode 13. Phase 4 sets the flags of the current pair level and moves to phase 3.
TEST(FrontendOwner, Phases) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        u32 phase;
        u32 stage;
        std::uint8_t depth;
        u32 answer;  // control slot answer of the top screen
        bool result;
        u32 phase_after;
        std::int32_t mode_after;
        const char* error;
    };
    // Depth 31 is the last of 32 levels and passes, 32 throws. The byte 0xFF counts as 255 here
    // and throws as well, whereas gate 445810 takes the same byte as -1.
    const Case cases[] = {
        {"loader left at 13", 1, 13, 0, 0, true, 1, -1, ""},
        {"loader reaches 14", 1, 12, 0, 0, true, 2, -1, ""},
        {"phase 2 commit", 2, 14, 0, 5, false, 2, 13, ""},
        {"phase 2 keeps going", 2, 14, 0, 0, true, 2, -1, ""},
        {"phase 3 close", 3, 14, 0, 5, false, 3, -1, ""},
        {"phase 4 depth 31", 4, 14, 31, 0, true, 3, -1, ""},
        {"phase 4 depth 32", 4, 14, 32, 0, false, 4, -1, "r079 history depth"},
        {"phase 4 depth -1 read unsigned", 4, 14, 0xFF, 0, false, 4, -1, "r079 history depth"},
    };
    for (const Case& c : cases) {
        World w;
        w.stage_after = {{12, 14}, {13, 13}};
        w.control_answer = c.answer;
        Owner o;
        Bytes v = o.view();
        v.put32(ol::kPhase, c.phase);
        v.put32(ol::kState, c.stage);
        // -1 stands for no mode requested, so a row with mode_after -1 expects this word to stay
        // untouched.
        v.puti(ol::kModeRequest, -1);
        // Nonzero, so that the clearing of this word in phase 4 shows in the byte comparison.
        v.put32(ol::kWork, 3);
        v.data[ol::kPairDepth] = c.depth;
        // One screen on the stack whose control slot gives the verdict.
        v.put32(ol::kStack + 4, 0x71);
        v.puti(ol::kStackDepth, 1);
        v.put32(ol::kCommit, 0);
        v.putf(ol::kTimer, 0.5f);
        if (c.phase == 4 && c.depth < 32) v.data[ol::kPairSecond + c.depth] = 1;  // so the push's clear shows
        if (c.phase == 3) {
            // The secondary selector asks the child; the close drops it and the overlay.
            v.put32(ol::kChild, 0x72);
            v.data[ol::kChildUp] = 1;
            v.put32(ol::kOverlay, 0x73);
            v.data[ol::kOverlayUp] = 1;
        }
        PcObjectRuntimeSnapshot444350 snap;
        PcObjectSelectorGlobals sel;
        bool result = false;
        std::string error;
        const GuestDiff diff = watch(o.bytes);
        try {
            result = object_runtime_owner_445be0(v, snap, sel, {1.0f, 1.0f}, services_of(w));
        } catch (const std::out_of_range& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        // The timer moves on first, whatever the phase does after.
        GuestWrites writes;
        // 1.0 * 1.0 gives the timer 1.0, and with 0.5 before it the step is 0.5. The rows that
        // throw are held to these writes too.
        writes.f32(ol::kTimerPrevious, 0.5f).f32(ol::kTimer, 1.0f).f32(ol::kTimerStep, 0.5f);
        if (c.phase_after != c.phase) writes.u32(ol::kPhase, c.phase_after);
        if (c.mode_after != -1) writes.u32(ol::kModeRequest, static_cast<u32>(c.mode_after));
        if (c.phase == 1 && c.phase_after == 2) writes.u32(ol::kState, 14);  // the fake loader's
        if (c.phase == 2 && !c.result) {
            // The commit refreshes the state table (the top screen's entry from a
            // class query nobody serves: 0; the rest 83) and empties the stack.
            for (u32 i = 1; i < ol::kStateTableCount; ++i) writes.u32(ol::kStateTable + 4 * i, 83);
            writes.u32(ol::kStackDepth, 0);
        }
        if (c.phase == 3) {
            // The child's answer is the last logged call: dropping the child and the overlay
            // afterwards asks nothing of the fakes.
            EXPECT_EQ(w.calls.back(), "slot 72 8") << c.name;
            writes.u32(ol::kChild, 0).u8(ol::kChildUp, 0).u32(ol::kOverlay, 0).u8(ol::kOverlayUp, 0);
        }
        // Phase 4 clears the work word before it reads the depth.
        if (c.phase == 4) writes.u32(ol::kWork, 0);
        // An empty message means that no throw is expected. The flags (1, 0) go to the current
        // level itself, level 31 in the passing row, and the depth byte does not move. In the rows
        // that throw, the cleared work word is the one change besides the timer.
        if (c.phase == 4 && *c.error == 0) writes.u8(ol::kPairFirst + c.depth, 1).u8(ol::kPairSecond + c.depth, 0);
        EXPECT_TRUE(diff.wrote(writes)) << c.name;
        if (c.phase == 2) {
            // The call order is part of the contract, and these positions hold in both phase 2
            // rows, whether the frame commits or goes on. Offset 51c is the decimal 1308 of the
            // loader tests.
            EXPECT_EQ(w.calls.front(), "this 441020 0");
            EXPECT_EQ(w.calls[3], "this 446cf0 51c");
            EXPECT_EQ(w.calls[7], "this 4411a0 0");
        }
    }
}

// Kind 5 answers true and makes no call, which tells the caller something different from kinds 0
// and 7, which make no call either but answer false. For the rest the value 9 is passed on, with
// flag 0 from the primary dispatcher and 1 from the secondary. Kind 6 has a primary action and no
// secondary one.
TEST(FrontendOwner, Dispatchers) {
    service_hole_reset_for_tests();
    struct Case {
        u32 kind;
        bool primary;
        std::string primary_call;
        bool secondary;
        std::string secondary_call;
    };
    const Case cases[] = {
        {0, false, "", false, ""},
        {1, false, "action 4450a0 9 0", false, "action 445160 9 1"},
        {2, false, "action 445160 9 0", false, "action 445160 9 1"},
        {3, false, "action 4448c0 9 0", false, "action 445160 9 1"},
        {4, false, "action 4442a0 9 0", false, "action 4442a0 9 1"},
        {5, true, "", true, ""},
        {6, false, "action 445310 9 0", false, ""},
        {7, false, "", false, ""},
    };
    for (const Case& c : cases) {
        World w;
        Owner o;
        // The dispatchers only hand the kind on: the owner is the actions' to write.
        const GuestDiff diff = watch(o.bytes);
        EXPECT_EQ(object_runtime_dispatch_primary_445430(o.view(), c.kind, 9, {&w, action}), c.primary) << c.kind;
        EXPECT_EQ(w.calls, c.primary_call.empty() ? Lines{} : Lines{c.primary_call}) << c.kind;
        w.calls.clear();
        EXPECT_EQ(object_runtime_dispatch_secondary_4454b0(o.view(), c.kind, 9, {&w, action}), c.secondary) << c.kind;
        EXPECT_EQ(w.calls, c.secondary_call.empty() ? Lines{} : Lines{c.secondary_call}) << c.kind;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << c.kind;
    }
}

// Idle needs both words, at 5844 and 5848, to be zero; each is set alone here so that neither can
// hide behind the other. The second word ends at 5852, so a block of 5851 bytes is refused
// although both words were just cleared or set within it.
TEST(FrontendOwner, NetworkIdle) {
    std::vector<std::uint8_t> net(5852, 0);
    Bytes v(net.data(), net.size());
    EXPECT_TRUE(runtime_pair_idle_434de0(v));
    v.put32(5848, 1);
    EXPECT_FALSE(runtime_pair_idle_434de0(v));
    v.put32(5848, 0);
    v.put32(5844, 1);
    EXPECT_FALSE(runtime_pair_idle_434de0(v));
    EXPECT_THROW(runtime_pair_idle_434de0(Bytes(net.data(), 5851)), std::out_of_range);
}

// Screens for the gates and the transition: handles registered with a
// storage whose class word (+8) is the state the test gives them.
struct Screens {
    // The registry is given the address of the inner buffers. Growing the outer vector moves the
    // inner ones without moving their memory, so the addresses registered earlier stay good.
    std::vector<std::vector<std::uint8_t>> storage;
    std::array<PcNativeHandleEntry, 8> entries{};
    // Points into this object's own entries array, so a Screens must not be copied and then used
    // through the copy. There is room for eight handles.
    PcNativeHandleRegistry registry{entries.data(), entries.size(), 0, 0};
    void add(u32 handle, u32 state) {
        storage.emplace_back(16, 0);
        Bytes(storage.back().data(), 16).put32(8, state);
        native_handle_register(registry, storage.back().data(), 16, handle);
    }
    PcNativeHandleResolver resolver() const { return native_handle_resolver(registry); }
};

// The level a creation pushes over an owner at pair depth `depth` holds flags
// of its own, so that the flags the creation stores there show.
void mark_next_level(Bytes owner, std::int8_t depth) {
    // Depth -1 marks level 0. The depth has to be below 31, or the marks would land past the 32
    // levels.
    owner.data[ol::kPairFirst + static_cast<std::size_t>(depth + 1)] = 0xEE;
    owner.data[ol::kPairSecond + static_cast<std::size_t>(depth + 1)] = 0xEE;
}
// A screen's creation at pair depth `depth`: one level pushed, holding the
// state pair of the screen's class (every class made here has the pair (0, 0)
// but 33, which the pair table leaves out and so gets (1, 1)).
void created(GuestWrites& w, std::int8_t depth, u32 screen_class) {
    // The new level is both the new depth byte and the index of the flags: from depth 3 the byte
    // becomes 4 and the flags go to kPairFirst + 4 and kPairSecond + 4. From depth -1 the level is
    // 0.
    const auto level = static_cast<std::size_t>(depth + 1);
    const std::uint8_t flag = screen_class == 33 ? 1 : 0;
    w.u8(ol::kPairDepth, static_cast<std::uint8_t>(level)).u8(ol::kPairFirst + level, flag).u8(ol::kPairSecond + level, flag);
}
// The class of the screen a row's calls created, or 0 for none.
u32 created_class(const Lines& calls) {
    // The class is read back from the log text as hex, from the seventh character on: "create 21"
    // gives 33, the class whose flags differ. 0 can mean "none" because no row creates class 0.
    for (const std::string& c : calls)
        if (c.rfind("create ", 0) == 0) return static_cast<u32>(std::stoul(c.substr(7), nullptr, 16));
    return 0;
}

struct OpenWorld {
    Lines calls;
    u32 made = 0;       // handle the factories answer
    std::uint8_t ready = 1;
};
OpenWorld& ow(void* u) { return *static_cast<OpenWorld*>(u); }
// Logs the class index that was asked for but answers with the row's handle, whatever class that
// handle resolves to. The overlay tests use this to have a creation of class 15 come back as a
// screen of class 14.
u32 make(void* u, u32 factory, u32 index) {
    ow(u).calls.push_back(text("create", {index}));
    (void)factory;
    return ow(u).made;
}
void emb_void(void*, u32, Bytes, unsigned long) {}
u32 emb_u32(void*, u32, Bytes, unsigned long, u32) { return 0; }
void global(void*, u32, u32, u32) {}
// The new screen's own verdict, asked for through slot 4 in the rows below: 0 refuses it and leads
// to its release.
std::uint8_t handle_ready(void* u, u32 handle, u32 slot) {
    ow(u).calls.push_back(text("ready", {handle, slot}));
    return ow(u).ready;
}
void release_void(void* u, u32 routine, u32 a) { ow(u).calls.push_back(text("release", {routine, a})); }
std::int8_t release_i8(void*, u32, u32) { return 0; }
// The area is logged by size alone: "configure 888 8000 1" is a block of 0x888 (2184) bytes, code
// 0x8000 and value 1.
void configure(void* u, Bytes area, u32 code, u32 value) {
    ow(u).calls.push_back(text("configure", {area.size, code, value}));
}
void gate_action(void* u, u32 routine, Bytes, u32 state) { ow(u).calls.push_back(text("gate", {routine, state})); }

// Everything needed to open a screen, wired to one OpenWorld. The service records point at w and
// the callback table points at the table member, so a rig has to stay where it was built and
// outlive the contexts it hands out.
struct OpenRig {
    OpenWorld w;
    std::array<PcObjectEventCallbackEntry, 83> table{};
    PcObjectEventCallbackTable callbacks{table.data(), table.size()};
    // This is the runtime's own pair table and not a fake, so the flags that created expects
    // depend on its contents.
    PcObjectStatePairTable pairs{pc_object_state_pair_table_r065(), kStatePairCount};
    PcObjectEventModeInputs inputs{};
    PcObjectEventDispatch443eb0Services dispatch{};
    PcRuntimeControlServices control{};
    PcObjectOpenCallbackServices open{};
    PcRuntimeGateServices gate{};
    OpenRig() {
        // Entry i holds index i and a distinct address, 0x441000 + i, so an entry exists for every
        // index from 0 to 82.
        for (u32 i = 0; i < table.size(); ++i) table[i] = {i, 0x441000 + i};
        dispatch = {&w, emb_void, emb_u32, make, global};
        control.user = &w;
        control.call_void = release_void;
        control.call_i8 = release_i8;
        open = {&w, handle_ready};
        gate = {&w, configure, gate_action};
    }
    PcRuntimeOpenContext context() const { return {pairs, callbacks, inputs, dispatch, control, open}; }
};

// The gate either opens class 44 (0x2c) or does nothing at all. In phase 2 it first configures,
// and a screen on the stack blocks it; in phase 3 it skips the configure call and the stack does
// not matter. An overlay of class 44 already in the owner blocks it by class alone, even with its
// up flag clear.
TEST(FrontendOwner, Gate444470) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        PcRuntimeGate444470Inputs in;
        u32 phase;
        std::function<void(Bytes, Bytes)> setup;
        Lines calls;
    };
    // The input set that opens. The rows for mode, pause and race change one value of it at a
    // time, and "flag clear" passes 2 for the last one, so the lowest bit is what has to be set.
    const PcRuntimeGate444470Inputs open_in{16, 0, -1, 0, 1};
    const Case cases[] = {
        {"opens", open_in, 2, [](Bytes, Bytes) {}, {"configure 888 1 1", "create 2c"}},
        {"phase 3 no configure", open_in, 3, [](Bytes, Bytes) {}, {"create 2c"}},
        {"mode 18", {18, 0, -1, 0, 1}, 2, [](Bytes, Bytes) {}, {}},
        {"paused", {16, 1, -1, 0, 1}, 2, [](Bytes, Bytes) {}, {}},
        {"racing", {16, 0, 2, 0, 1}, 2, [](Bytes, Bytes) {}, {}},
        {"race over", {16, 0, -1, 1, 1}, 2, [](Bytes, Bytes) {}, {}},
        {"flag clear", {16, 0, -1, 0, 2}, 2, [](Bytes, Bytes) {}, {}},
        {"list busy", open_in, 2, [](Bytes o, Bytes) { o.puti(ol::kListCount, 1); }, {}},
        {"stack in phase 2", open_in, 2, [](Bytes o, Bytes) { o.puti(ol::kStackDepth, 1); }, {}},
        {"stack in phase 3", open_in, 3, [](Bytes o, Bytes) { o.puti(ol::kStackDepth, 1); }, {"create 2c"}},
        {"second overlay in 27", open_in, 2,
         [](Bytes, Bytes s) {
             s.put32(ol::kOverlay, 0x27);
             s.data[ol::kOverlayUp] = 1;
         },
         {}},
        {"overlay already 44", open_in, 3, [](Bytes o, Bytes) { o.put32(ol::kOverlay, 0x44); }, {}},
        {"overlay up", open_in, 2, [](Bytes o, Bytes) { o.data[ol::kOverlayUp] = 1; }, {}},
        {"child up", open_in, 2, [](Bytes o, Bytes) { o.data[ol::kChildUp] = 1; }, {}},
        {"second overlay 27 not up", open_in, 2, [](Bytes, Bytes s) { s.put32(ol::kOverlay, 0x27); },
         {"configure 888 1 1", "create 2c"}},
        {"second overlay up in 44", open_in, 2,
         [](Bytes, Bytes s) {
             s.put32(ol::kOverlay, 0x44);
             s.data[ol::kOverlayUp] = 1;
         },
         {"configure 888 1 1", "create 2c"}},
        {"overlay in 27", open_in, 3, [](Bytes o, Bytes) { o.put32(ol::kOverlay, 0x27); }, {"create 2c"}},
    };
    for (const Case& c : cases) {
        Screens screens;
        // The handles are written in hex to look like the decimal class they stand for: handle
        // 0x27 has class 27 and handle 0x44 has class 44. A second overlay blocks the gate when it
        // is class 27 and also up; class 44, or class 27 not up, lets it open.
        screens.add(0x27, 27);
        screens.add(0x44, 44);
        OpenRig rig;
        Owner o, second;
        o.view().put32(ol::kPhase, c.phase);
        c.setup(o.view(), second.view());
        mark_next_level(o.view(), 0);
        const GuestDiff diff = watch(o.bytes);
        const GuestDiff second_diff = watch(second.bytes);
        object_runtime_gate_444470(o.view(), second.view(), screens.resolver(), c.in, rig.context(), rig.gate);
        EXPECT_EQ(rig.w.calls, c.calls) << c.name;
        // Only an open writes: the level it pushes for the new screen.
        GuestWrites opened;
        // The expected writes follow from the row's expected calls and not from the log, so a
        // wrong log cannot bend them to fit.
        if (const u32 k = created_class(c.calls)) created(opened, 0, k);
        EXPECT_TRUE(diff.wrote(opened)) << c.name;
        EXPECT_TRUE(second_diff.wrote(GuestWrites())) << c.name;
    }
}

// In phase 2 the bits of the third input pick the path: bit 4 configures code 0x8000 and may open
// a screen, bit 5 configures 0x4000. With both set (0x30) bit 5 wins and nothing opens. In phase 3
// the fourth input decides: 10 and 16 open a screen, 16 also requests mode 18, and 11 does
// nothing.
TEST(FrontendOwner, Gate445810) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        PcRuntimeGate445810Inputs in;
        u32 phase;
        // The two flags of the current pair level. In phase 2 the first has to be set for bit 4 to
        // open a screen, though the configure call is made either way. With the second set, bit 5
        // goes on to gate action 444fe0 with state 0x15, which is 21.
        std::uint8_t first, second;
        std::int8_t depth;
        Lines calls;
        std::int32_t mode;
        const char* error;
    };
    // The last input chooses which class opens: 0 gives 22 (0x16) and 1 gives 33 (0x21). The
    // second input blocks the gate at 6 and at 7, and a first input other than -1 blocks it in the
    // "racing" row.
    const Case cases[] = {
        {"bit 4 opens 22", {-1, 0, 0x10, 0, 0}, 2, 1, 0, 3, {"configure 888 8000 1", "create 16"}, -1, ""},
        {"bit 4 opens 33", {-1, 0, 0x10, 0, 1}, 2, 1, 0, 3, {"configure 888 8000 1", "create 21"}, -1, ""},
        {"bit 4 first clear", {-1, 0, 0x10, 0, 0}, 2, 0, 0, 3, {"configure 888 8000 1"}, -1, ""},
        {"bit 5 never opens", {-1, 0, 0x30, 0, 0}, 2, 1, 0, 3, {"configure 888 4000 1"}, -1, ""},
        {"bit 5 steers to 21", {-1, 0, 0x20, 0, 0}, 2, 1, 1, 3, {"configure 888 4000 1", "gate 444fe0 15"}, -1, ""},
        {"no bits", {-1, 0, 0, 0, 0}, 2, 1, 1, 3, {}, -1, ""},
        {"race over 6", {-1, 6, 0x10, 0, 0}, 2, 1, 0, 3, {}, -1, ""},
        {"race over 7", {-1, 7, 0x10, 0, 0}, 2, 1, 0, 3, {}, -1, ""},
        {"racing", {0, 0, 0x10, 0, 0}, 2, 1, 0, 3, {}, -1, ""},
        {"phase 3 code 16", {-1, 0, 0x10, 16, 0}, 3, 1, 0, 3, {"create 16"}, 18, ""},
        {"phase 3 code 10", {-1, 0, 0x10, 10, 0}, 3, 1, 0, 3, {"create 16"}, -1, ""},
        {"phase 3 code 11", {-1, 0, 0x10, 11, 0}, 3, 1, 0, 3, {}, -1, ""},
        {"depth 32", {-1, 0, 0x10, 0, 0}, 3, 1, 0, 32, {}, -1, "r082 history depth"},
        {"depth -1 read signed", {-1, 0, 0x10, 10, 0}, 3, 1, 0, -1, {"create 16"}, -1, ""},
    };
    for (const Case& c : cases) {
        Screens screens;
        screens.add(0x51, 9);
        OpenRig rig;
        Owner o, second;
        Bytes v = o.view();
        v.put32(ol::kPhase, c.phase);
        v.puti(ol::kModeRequest, -1);
        v.data[ol::kPairDepth] = static_cast<std::uint8_t>(c.depth);
        // The flags of the current level; depth -1 reads bytes 544 and 576.
        // At depth -1 the first flag is the depth byte itself (0xFF).
        if (c.depth >= 0 && c.depth < 32) {
            v.data[ol::kPairFirst + static_cast<std::size_t>(c.depth)] = c.first;
            v.data[ol::kPairSecond + static_cast<std::size_t>(c.depth)] = c.second;
        }
        v.put32(ol::kStack + 4, 0x51);
        v.puti(ol::kStackDepth, 1);
        // Level depth + 1 has to exist to be marked. Depth -1 marks level 0, the one its creation
        // pushes, while depth 32 has no next level.
        if (c.depth < 31) mark_next_level(v, c.depth);
        std::string error;
        const GuestDiff diff = watch(o.bytes);
        const GuestDiff second_diff = watch(second.bytes);
        // At depth 32 the throw comes before any call or write, so that row expects an empty log
        // and an unchanged owner.
        try {
            object_runtime_gate_445810(v, second.view(), screens.resolver(), c.in, rig.context(), rig.gate);
        } catch (const std::out_of_range& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(rig.w.calls, c.calls) << c.name;
        GuestWrites gated;
        if (c.mode != -1) gated.u32(ol::kModeRequest, static_cast<u32>(c.mode));
        if (const u32 k = created_class(c.calls)) created(gated, c.depth, k);
        EXPECT_TRUE(diff.wrote(gated)) << c.name;
        EXPECT_TRUE(second_diff.wrote(GuestWrites())) << c.name;
    }
}

// A request asks for class 15 and wins over the ready gate, which asks for class 14. A new screen
// replaces an up child only if it resolves to class 15: the old child is released first, then the
// new one is asked whether it is ready. Otherwise the new screen is released and the child stays.
TEST(FrontendOwner, Transition) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        std::uint8_t request;
        std::uint32_t gate;  // runtime ready when set
        u32 child;
        std::uint8_t child_up;
        u32 made;
        std::uint8_t accepts;
        Lines calls;
        u32 child_after;
        std::uint8_t up_after;
    };
    const Case cases[] = {
        {"not ready", 0, 0, 0, 0, 0x61, 1, {}, 0, 0},
        {"request even when not ready", 1, 0, 0, 0, 0x62, 1, {"create f", "ready 62 4"}, 0x62, 1},
        {"ready opens 14", 0, 1, 0, 0, 0x61, 1, {"create e", "ready 61 4"}, 0x61, 1},
        {"refused", 0, 1, 0, 0, 0x61, 0, {"create e", "ready 61 4", "release 441210 61"}, 0, 0},
        {"child already 14", 0, 1, 0x61, 1, 0x61, 1, {}, 0x61, 1},
        {"up child gets a non-15", 1, 1, 0x61, 1, 0x61, 1, {"create f", "release 441210 61"}, 0x61, 1},
        {"up child replaced by 15", 1, 1, 0x63, 1, 0x62, 1,
         {"create f", "release 441210 63", "ready 62 4"}, 0x62, 1},
        {"factory gives nothing", 0, 1, 0, 0, 0, 1, {"create e"}, 0, 0},
    };
    for (const Case& c : cases) {
        Screens screens;
        // Handle 0x61 resolves to class 14, 0x62 to class 15 and 0x63 to neither. So a row that
        // requests class 15 but makes 0x61 gets a screen of the wrong class, which is released at
        // once.
        screens.add(0x61, 14);
        screens.add(0x62, 15);
        screens.add(0x63, 9);
        OpenRig rig;
        rig.w.made = c.made;
        rig.w.ready = c.accepts;
        Owner o;
        Bytes v = o.view();
        v.put32(ol::kChild, c.child);
        v.data[ol::kChildUp] = c.child_up;
        PcRuntimeTransitionFlags444530 flags{c.request, 0};
        PcRuntimeControlGlobals g{};
        g.gate = static_cast<std::uint8_t>(c.gate);
        mark_next_level(v, 0);
        const GuestDiff diff = watch(o.bytes);
        object_runtime_transition_444530(v, flags, g, screens.resolver(), rig.context());
        EXPECT_EQ(rig.w.calls, c.calls) << c.name;
        // The request is used up in each row, also when no screen comes of it, and its old value
        // moves to done. A single request therefore acts once and is not tried again on the next
        // frame.
        EXPECT_EQ(flags.request, 0) << c.name;
        EXPECT_EQ(flags.done, c.request) << c.name;
        GuestWrites moved;
        // The level is pushed once the factory has been asked, and it stays pushed when the screen
        // is refused or the factory answers 0, although no child is set in those rows.
        if (const u32 k = created_class(c.calls)) created(moved, 0, k);
        if (c.child_after != c.child) moved.u32(ol::kChild, c.child_after);
        if (c.up_after != c.child_up) moved.u8(ol::kChildUp, c.up_after);
        EXPECT_TRUE(diff.wrote(moved)) << c.name;
    }
}

void add_loading(void* u, Bytes, u32 kind) { ow(u).calls.push_back(text("loading", {kind})); }

// The second overlay's own step, beside the transition above: its loading
// request, and a stop only for the kind it already shows.
TEST(FrontendOwner, SecondOverlay) {
    service_hole_reset_for_tests();
    // Compared with the transition, this step has a loading request of its own and checks the
    // showing class against the wanted one before making anything. A class 15 child with a new
    // request makes nothing here, and a class 14 child stops a wish for 14.
    struct Case {
        const char* name;
        std::uint8_t loading, request;
        std::uint32_t gate;  // the status overlay wanted when set
        u32 child;
        std::uint8_t child_up;
        u32 made;
        std::uint8_t accepts;
        Lines calls;
        u32 child_after;
        std::uint8_t up_after;
    };
    // The loading request goes out first, as kind 0x4b, and does not stand in the way of an
    // overlay in the same call. A showing network overlay outranks the status overlay: the status
    // screen is still made, then released, and 0x62 stays up. The other way round, the network
    // screen replaces the status one.
    const Case cases[] = {
        {"nothing wanted", 0, 0, 0, 0, 0, 0x61, 1, {}, 0, 0},
        {"the loading request alone", 1, 0, 0, 0, 0, 0x61, 1, {"loading 4b"}, 0, 0},
        {"the loading request, then the status overlay", 1, 0, 1, 0, 0, 0x61, 1,
         {"loading 4b", "create e", "ready 61 4"}, 0x61, 1},
        {"the network overlay on its request", 0, 1, 0, 0, 0, 0x62, 1, {"create f", "ready 62 4"}, 0x62, 1},
        {"a status overlay showing: nothing made", 0, 0, 1, 0x61, 1, 0x61, 1, {}, 0x61, 1},
        {"a network overlay showing, the status overlay wanted: made and released", 0, 0, 1, 0x62, 1, 0x61, 1,
         {"create e", "release 441210 61"}, 0x62, 1},
        {"a network overlay replaces the status overlay", 0, 1, 1, 0x61, 1, 0x62, 1,
         {"create f", "release 441210 61", "ready 62 4"}, 0x62, 1},
        {"a network overlay showing and requested: nothing made", 0, 1, 0, 0x62, 1, 0x62, 1, {}, 0x62, 1},
        {"the init refuses", 0, 0, 1, 0, 0, 0x61, 0, {"create e", "ready 61 4", "release 441210 61"}, 0, 0},
        {"the factory gives nothing", 0, 1, 0, 0, 0, 0, 1, {"create f"}, 0, 0},
    };
    for (const Case& c : cases) {
        Screens screens;
        screens.add(0x61, 14);
        screens.add(0x62, 15);
        OpenRig rig;
        rig.w.made = c.made;
        rig.w.ready = c.accepts;
        Owner o;
        Bytes v = o.view();
        v.put32(ol::kChild, c.child);
        v.data[ol::kChildUp] = c.child_up;
        std::uint8_t loading = c.loading;
        PcRuntimeTransitionFlags444530 flags{c.request, 0};
        PcRuntimeControlGlobals g{};
        g.gate = static_cast<std::uint8_t>(c.gate);
        mark_next_level(v, 0);
        const GuestDiff diff = watch(o.bytes);
        object_runtime_second_overlay_444650(v, loading, flags, g, screens.resolver(), rig.context(),
                                             PcRuntimeLoadingServices444650{&rig.w, add_loading});
        EXPECT_EQ(rig.w.calls, c.calls) << c.name;
        // Both requests are used up whatever came of them, so the next frame does not send the
        // loading kind or ask for the overlay again.
        EXPECT_EQ(loading, 0) << c.name;
        EXPECT_EQ(flags.request, 0) << c.name;
        EXPECT_EQ(flags.done, c.request) << c.name;
        GuestWrites moved;
        if (const u32 k = created_class(c.calls)) created(moved, 0, k);
        if (c.child_after != c.child) moved.u32(ol::kChild, c.child_after);
        if (c.up_after != c.child_up) moved.u8(ol::kChildUp, c.up_after);
        EXPECT_TRUE(diff.wrote(moved)) << c.name;
    }
    // An owner too short for its second overlay's open flag is refused
    // before anything is read or called.
    OpenRig rig;
    Screens screens;
    Owner o;
    std::uint8_t loading = 1;
    PcRuntimeTransitionFlags444530 flags{};
    const PcRuntimeControlGlobals g{};
    const GuestDiff diff = watch(o.bytes);
    // A view of kChildUp bytes ends just before the byte at that offset. The loading request is
    // set beforehand, so using it up or logging its call before the size check would show below.
    EXPECT_THROW(object_runtime_second_overlay_444650(Bytes(o.bytes.data(), ol::kChildUp), loading, flags, g,
                                                      screens.resolver(), rig.context(),
                                                      PcRuntimeLoadingServices444650{&rig.w, add_loading}),
                 std::out_of_range);
    EXPECT_TRUE(rig.w.calls.empty());
    EXPECT_EQ(loading, 1);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

// The message is logged by its first word, the kind, and not by its contents. In "emit 492690 1 b2
// 5 30 10 ffffffff a" the flag is 1, the text word 0xb2 and the kind 5.
void emit(void* u, u32 routine, u32 flag, u32 word, Bytes message, u32 a, u32 b, u32 c, u32 d) {
    ow(u).calls.push_back(text("emit", {routine, flag, word, message.u32(0), a, b, c, d}));
}

// The scan goes from the first message, marks what it passes as taken and stops at the first one
// of kind 1 or 5, which it shows by emitting it and opening class 46 (0x2e). Kinds 3 and 4 are
// taken and not shown. The rows with a setup close one condition each, and then nothing is taken,
// so the message is still there for a later frame.
TEST(FrontendOwner, Queue) {
    service_hole_reset_for_tests();
    struct Case {
        const char* name;
        std::vector<u32> kinds;  // message kinds from the first; 0 = already taken
        std::function<void(Bytes q, Bytes owner, Bytes net, PcRuntimeControlGlobals&)> setup;
        Lines calls;
        std::vector<std::uint8_t> taken;
    };
    const auto none = [](Bytes, Bytes, Bytes, PcRuntimeControlGlobals&) {};
    const Case cases[] = {
        {"kind 3 then 5", {3, 5, 1}, none, {"emit 492690 1 b2 5 30 10 ffffffff a", "create 2e"}, {1, 1, 0}},
        {"kind 1 first", {1, 5}, none, {"emit 492690 0 b1 1 30 10 ffffffff a", "create 2e"}, {1, 0}},
        {"taken skipped", {0, 1}, none, {"emit 492690 0 b1 1 30 10 ffffffff a", "create 2e"}, {1, 1}},
        {"nothing to show", {3, 4}, none, {}, {1, 1}},
        {"inactive", {1}, [](Bytes q, Bytes, Bytes, PcRuntimeControlGlobals&) { q.data[0] = 1; }, {}, {0}},
        {"not armed", {1}, [](Bytes q, Bytes, Bytes, PcRuntimeControlGlobals&) { q.data[1] = 0; }, {}, {0}},
        {"blocked", {1}, [](Bytes q, Bytes, Bytes, PcRuntimeControlGlobals&) { q.data[2] = 1; }, {}, {0}},
        {"busy", {1}, [](Bytes q, Bytes, Bytes, PcRuntimeControlGlobals&) { q.data[3] = 1; }, {}, {0}},
        {"mode 1", {1}, [](Bytes q, Bytes, Bytes, PcRuntimeControlGlobals&) { q.put32(4, 1); }, {}, {0}},
        {"pending", {1}, [](Bytes q, Bytes, Bytes, PcRuntimeControlGlobals&) { q.put32(8, 2); }, {}, {0}},
        {"network busy", {1}, [](Bytes, Bytes, Bytes n, PcRuntimeControlGlobals&) { n.put32(5848, 1); }, {}, {0}},
        {"child up", {1}, [](Bytes, Bytes o, Bytes, PcRuntimeControlGlobals&) { o.data[ol::kChildUp] = 1; }, {}, {0}},
        {"runtime ready", {1}, [](Bytes, Bytes, Bytes, PcRuntimeControlGlobals& g) { g.gate = 1; }, {}, {0}},
        {"phase 3", {1}, [](Bytes, Bytes o, Bytes, PcRuntimeControlGlobals&) { o.put32(ol::kPhase, 3); }, {}, {0}},
    };
    for (const Case& c : cases) {
        OpenRig rig;
        Owner o;
        Bytes v = o.view();
        v.put32(ol::kPhase, 2);
        // The queue is a head of 28 bytes and 20 messages of 48: 28 + 20 * 48 = 988. The network
        // block is as long as the idle check demands.
        std::vector<std::uint8_t> net(5852, 0), words(3336, 0), queue(988, 0);
        Bytes n(net.data(), net.size()), t(words.data(), words.size()), q(queue.data(), queue.size());
        // Two different words, so the log shows which was picked: kind 1 emits the one at 3328
        // with flag 0, kind 5 the one at 3332 with flag 1.
        t.put32(3328, 0xB1);
        t.put32(3332, 0xB2);
        q.data[1] = 1;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            const std::size_t m = 28 + 48 * i;
            if (c.kinds[i] == 0) {
                // A taken message keeps the showable kind 1, so it is its taken byte at +41 and
                // not its kind that makes the scan pass it over.
                q.put32(m, 1);
                q.data[m + 41] = 1;
                continue;
            }
            q.put32(m, c.kinds[i]);
            q.put32(m + 8, 0x100 + static_cast<u32>(i));
            q.put32(m + 12, 0x200 + static_cast<u32>(i));
            // These two words are not aligned: they fill bytes 33 to 40 and end right before the
            // taken byte at 41. The index in the low digits tells whose value was copied.
            q.put32(m + 33, 0x300 + static_cast<u32>(i));
            q.put32(m + 37, 0x400 + static_cast<u32>(i));
        }
        PcRuntimeControlGlobals g{};
        c.setup(q, v, n, g);
        // The shown message's value and words land on words of their own.
        for (std::size_t k = 12; k < 28; ++k) q.data[k] = 0xCC;
        mark_next_level(v, 0);
        const GuestDiff diff = watch(o.bytes);
        const GuestDiff queue_diff = watch(queue);
        const GuestDiff net_diff = watch(net);
        const GuestDiff text_diff = watch(words);
        // The same owner is passed for both owner arguments, so the phase and the child flag set
        // by a row are seen through either one.
        object_runtime_queue_445a50(v, v, n, t, q, g, rig.context(), {&rig.w, emit});
        EXPECT_EQ(rig.w.calls, c.calls) << c.name;
        // Each message the scan reaches is marked taken (a taken one already
        // is) and the queue is busy; the shown one's value, and a kind 5's two
        // words, are kept; its open pushes a level.
        GuestWrites queued, opened;
        for (std::size_t i = 0; i < c.taken.size(); ++i)
            if (c.taken[i] != 0 && (i >= c.kinds.size() || c.kinds[i] != 0)) queued.u8(28 + 48 * i + 41, 1);
        // With nothing to show, the scan runs through the zeroed messages as well and takes them
        // too: after kinds 3 and 4 the other 18 are marked, and the queue still turns busy.
        if (c.taken[0] != 0 && c.calls.empty())  // a scan that shows nothing takes all 20
            for (std::size_t i = c.taken.size(); i < 20; ++i) queued.u8(28 + 48 * i + 41, 1);
        if (c.taken[0] != 0) queued.u8(3, 1);
        if (!c.calls.empty()) {
            // The shown message is the first one if that is of kind 1, else the second. For kinds
            // 3, 5, 1 it is index 1, so the head gets 0x101 at 12, 0x201 at 16, 0x301 at 20 and
            // 0x401 at 24.
            const u32 shown = c.kinds[0] == 1 ? 0 : 1;
            queued.u32(12, 0x100 + shown).u32(16, 0x200 + shown);
            if (c.kinds[shown] == 5) queued.u32(20, 0x300 + shown).u32(24, 0x400 + shown);
            created(opened, 0, 46);
        }
        EXPECT_TRUE(queue_diff.wrote(queued)) << c.name;
        EXPECT_TRUE(diff.wrote(opened)) << c.name;
        // The network block and the text words are inputs alone: the queue step may read them but
        // must leave each byte as it was.
        EXPECT_TRUE(net_diff.wrote(GuestWrites())) << c.name;
        EXPECT_TRUE(text_diff.wrote(GuestWrites())) << c.name;
    }
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
