#include "runtime/frontend_owner.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/object_records.h"
#include "runtime/service_hole.h"

namespace {

using namespace velora::driving;
using u32 = std::uint32_t;
using Lines = std::vector<std::string>;
namespace ol = owner_layout;

std::string text(const char* what, std::initializer_list<unsigned long> words) {
    std::string s = what;
    char buf[24];
    for (unsigned long w : words) {
        std::snprintf(buf, sizeof buf, " %lx", w);
        s += buf;
    }
    return s;
}

struct World {
    Lines calls;
    std::map<u32, u32> stage_after;  // stage word the staged loader leaves
    u32 control_answer = 0;          // primary/secondary control slot answer
    std::uint8_t ready = 1;
};
World& world(void* u) { return *static_cast<World*>(u); }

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
u32 control_slot(void* u, u32 handle, u32 slot) {
    world(u).calls.push_back(text("slot", {handle, slot}));
    return world(u).control_answer;
}
void prepare(void* u, u32 routine, Bytes, unsigned long offset) { world(u).calls.push_back(text("prepare", {routine, offset})); }

struct Owner {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(ol::kSize, 0);
    Bytes view() { return Bytes(bytes.data(), bytes.size()); }
};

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

TEST(FrontendOwner, TimerIsTheRoundedProduct) {
    service_hole_reset_for_tests();
    World w;
    Owner o;
    o.view().put32(ol::kPhase, 7);
    PcObjectRuntimeSnapshot444350 snap;
    PcObjectSelectorGlobals sel;
    const float frame_time = 0.016611295f;
    EXPECT_TRUE(object_runtime_owner_445be0(o.view(), snap, sel, {59.0f, frame_time}, services_of(w)));
    EXPECT_TRUE(object_runtime_owner_445be0(o.view(), snap, sel, {60.0f, frame_time}, services_of(w)));
    EXPECT_EQ(o.view().u32(ol::kTimerPrevious), 0x3f7ae5a2u);
    EXPECT_EQ(o.view().u32(ol::kTimer), 0x3f7f2645u);
    EXPECT_EQ(o.view().u32(ol::kTimerStep), 0x3c881460u);
    EXPECT_TRUE(w.calls.empty());
}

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
    const Case cases[] = {
        {"loader not done", 1, 12, 0, 0, true, 1, -1, ""},
        {"loader reaches 14", 1, 13, 0, 0, true, 2, -1, ""},
        {"phase 2 commit", 2, 14, 0, 5, false, 2, 13, ""},
        {"phase 2 keeps going", 2, 14, 0, 0, true, 2, -1, ""},
        {"phase 3 close", 3, 14, 0, 5, false, 3, -1, ""},
        {"phase 4 depth 31", 4, 14, 31, 0, true, 3, -1, ""},
        {"phase 4 depth 32", 4, 14, 32, 0, false, 4, -1, "r079 history depth"},
        {"phase 4 depth -1 read unsigned", 4, 14, 0xFF, 0, false, 4, -1, "r079 history depth"},
    };
    for (const Case& c : cases) {
        World w;
        w.stage_after = {{12, 12}, {13, 14}};
        w.control_answer = c.answer;
        Owner o;
        Bytes v = o.view();
        v.put32(ol::kPhase, c.phase);
        v.put32(ol::kState, c.stage);
        v.puti(ol::kModeRequest, -1);
        v.put32(ol::kWork, 3);
        v.data[ol::kPairDepth] = c.depth;
        // One screen on the stack whose control slot gives the verdict.
        v.put32(ol::kStack + 4, 0x71);
        v.puti(ol::kStackDepth, 1);
        v.put32(ol::kCommit, 0);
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
        try {
            result = object_runtime_owner_445be0(v, snap, sel, {1.0f, 1.0f}, services_of(w));
        } catch (const std::out_of_range& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(v.u32(ol::kPhase), c.phase_after) << c.name;
        EXPECT_EQ(v.i32(ol::kModeRequest), c.mode_after) << c.name;
        if (c.phase == 4 && *c.error == 0) {
            EXPECT_EQ(v.data[ol::kPairFirst + c.depth], 1);
            EXPECT_EQ(v.u32(ol::kWork), 0u);
        }
        if (c.phase == 3) {
            EXPECT_EQ(w.calls.back(), "slot 72 8") << c.name;
            EXPECT_EQ(v.u32(ol::kChild) | v.data[ol::kChildUp] | v.u32(ol::kOverlay) | v.data[ol::kOverlayUp], 0u);
        }
        if (c.phase == 2) {
            EXPECT_EQ(w.calls.front(), "this 441020 0");
            EXPECT_EQ(w.calls[3], "this 446cf0 51c");
            EXPECT_EQ(w.calls[7], "this 4411a0 0");
        }
    }
}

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
        EXPECT_EQ(object_runtime_dispatch_primary_445430(o.view(), c.kind, 9, {&w, action}), c.primary) << c.kind;
        EXPECT_EQ(w.calls, c.primary_call.empty() ? Lines{} : Lines{c.primary_call}) << c.kind;
        w.calls.clear();
        EXPECT_EQ(object_runtime_dispatch_secondary_4454b0(o.view(), c.kind, 9, {&w, action}), c.secondary) << c.kind;
        EXPECT_EQ(w.calls, c.secondary_call.empty() ? Lines{} : Lines{c.secondary_call}) << c.kind;
    }
}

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

}  // namespace
