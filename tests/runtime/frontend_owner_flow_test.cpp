// The owner's frames from the first load stage to a committed choice, with
// the staged loader run by this runtime's own stages over a scripted call
// service.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/frontend_loader.h"
#include "runtime/frontend_owner.h"
#include "runtime/object_records.h"
#include "runtime/service_hole.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;
using u32 = std::uint32_t;
namespace ol = owner_layout;

constexpr u32 kFirstScreen = 0x91;

struct Game {
    std::vector<std::uint8_t> loader = std::vector<std::uint8_t>(52, 0);
    PcRuntimeSharedLoaderState49e580 shared{};
    PcRuntimeTopLoaderStage12StateR112 stage12{};
    std::vector<u32> stages;  // stage word seen by each staged-loader call
    std::vector<u32> slots;   // (handle << 8 | slot) of every screen call
    u32 control_answer = 0;
};
Game& game(void* u) { return *static_cast<Game*>(u); }

// Every game routine the stages ask for is ready and answers 1, except the
// name loads and the pending-asset check, which answer 0 (nothing left).
u32 ready_call(void*, u32 routine, const u32*, u32) { return routine == 0x427700 || routine == 0x448B90 ? 0 : 1; }
u32 stage12_this(void*, u32 routine, Bytes, unsigned long, const u32*, u32) {
    return routine == 0x443EB0 ? kFirstScreen : 0;
}
std::uint8_t accept(void* u, u32 handle, u32 slot) {
    game(u).slots.push_back(handle << 8 | slot);
    return 1;
}
void request(void*, u32, u32, u32) {}

void staged_loader(void* u, u32 routine, Bytes owner, unsigned long) {
    if (routine != 0x445500) return;
    Game& g = game(u);
    g.stages.push_back(owner.u32(ol::kState));
    switch (owner.u32(ol::kState)) {
        case 3:
            object_runtime_loader_stage3_4455df(owner, Bytes(g.loader.data(), g.loader.size()), {u, request});
            break;
        case 4:
            object_runtime_loader_stage4_4455f2(owner, 0);
            break;
        case 5:
            if (runtime_shared_loader_49e580(g.shared, {u, ready_call})) owner.put32(ol::kState, 6);
            break;
        case 12:
            object_runtime_loader_stage12_4456ea(owner, g.stage12, {u, ready_call, stage12_this, accept});
            break;
        default:
            object_runtime_loader_stages6_to11_445627(owner, {u, ready_call});
    }
}

u32 control_slot(void* u, u32 handle, u32 slot) {
    game(u).slots.push_back(handle << 8 | slot);
    return game(u).control_answer;
}
u32 screen_virtual(void* u, u32 handle, u32 slot, u32, u32) {
    game(u).slots.push_back(handle << 8 | slot);
    return 0;
}
u32 class_word(void*, u32, u32) { return 7; }

TEST(FrontendOwnerFlow, LoadsShowsFirstScreenAndCommits) {
    service_hole_reset_for_tests();
    Game g;
    std::vector<std::uint8_t> bytes(ol::kSize, 0);
    Bytes owner(bytes.data(), bytes.size());
    owner.put32(ol::kState, 3);
    owner.put32(ol::kPhase, 1);
    owner.put32(ol::kCommit, 0);
    owner.puti(ol::kModeRequest, -1);

    PcRuntimeOwnerServices445be0 s{};
    s.user = &g;
    s.call_this = staged_loader;
    s.selectors = {&g, control_slot, nullptr};
    s.states.user = &g;
    s.states.call_u32 = class_word;
    s.commit.user = &g;
    s.commit.call_virtual = screen_virtual;
    PcObjectRuntimeSnapshot444350 snap;
    PcObjectSelectorGlobals selector;

    int frames = 0;
    while (owner.u32(ol::kPhase) == 1 && frames < 20) {
        ASSERT_TRUE(object_runtime_owner_445be0(owner, snap, selector, {static_cast<float>(++frames), 0.5f}, s));
    }
    EXPECT_EQ(owner.u32(ol::kPhase), 2u);
    EXPECT_EQ(owner.u32(ol::kState), 14u);
    EXPECT_EQ(g.stages, (std::vector<u32>{3, 4, 5, 6, 12}));
    EXPECT_EQ(owner.i32(ol::kStackDepth), 1);
    EXPECT_EQ(owner.u32(ol::kStack + 4), kFirstScreen);
    EXPECT_EQ(g.slots, (std::vector<u32>{kFirstScreen << 8 | 4}));

    // A control slot answering 0 keeps the frontend going.
    g.slots.clear();
    EXPECT_TRUE(object_runtime_owner_445be0(owner, snap, selector, {6.0f, 0.5f}, s));
    EXPECT_EQ(owner.i32(ol::kModeRequest), -1);

    // Answering 5 commits: the screen is suspended twice and destroyed once,
    // and the game mode to request becomes 13.
    g.slots.clear();
    g.control_answer = 5;
    EXPECT_FALSE(object_runtime_owner_445be0(owner, snap, selector, {7.0f, 0.5f}, s));
    EXPECT_EQ(owner.i32(ol::kModeRequest), 13);
    EXPECT_EQ(owner.i32(ol::kStackDepth), 0);
    EXPECT_EQ(snap.had_screens, 1);
    EXPECT_EQ(g.slots, (std::vector<u32>{kFirstScreen << 8 | 8, kFirstScreen << 8 | 16, kFirstScreen << 8 | 16,
                                         kFirstScreen << 8 | 0}));
    EXPECT_EQ(owner.f32(ol::kTimer), 3.5f);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
