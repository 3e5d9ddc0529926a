// The order in which a game event callback is offered to the native
// modules, what counts as claimed or unhandled, and what happens before a
// scene renderer exists.
#include "app/event_routing.h"
#include "app/game_host.h"
#include "hud/race_hud_runtime.h"
#include "d3d9/pc_soft_device.h"
#include "race/race_hud_sprites.h"
#include "bridge/guest_heap.h"
#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora;
using runtime::EventOffer;
using runtime::EventRoutes;

// Which modules were offered the routine, in order, and which one claims it.
struct Recorder {
    // An index is added for each entry call, before the entry throws or claims, so a throwing or
    // claiming module still appears here.
    std::vector<std::size_t> offered;
    // One past the last valid index, so with this default no fake entry matches and the routine
    // stays unclaimed.
    std::size_t claimer = runtime::kEventModuleCount;  // none
    // Shares the same out-of-range default, which means no entry throws.
    std::size_t thrower = runtime::kEventModuleCount;
};
// The route table holds plain function addresses, which can carry no state, so the fake entries
// reach the current test's recorder through this pointer. It must be set before an event goes
// through the recording routes.
Recorder* g_recorder = nullptr;

// One function is instantiated per table index, so the function itself knows which position was
// called. The throw is checked before the claim: an index set as both thrower and claimer throws.
template <std::size_t I>
bool fake_entry(const EventOffer&) {
    g_recorder->offered.push_back(I);
    if (g_recorder->thrower == I) throw std::runtime_error("module fault");
    return g_recorder->claimer == I;
}

// The index sequence serves only to deduce the pack. The comma fold then assigns fake_entry<0> to
// entry 0, fake_entry<1> to entry 1 and so on, leaving no gap in the table.
template <std::size_t... I>
EventRoutes recording_routes(std::index_sequence<I...>) {
    EventRoutes routes;
    ((routes.entries[I] = &fake_entry<I>), ...);
    return routes;
}

// Every test gets a new fixture, so the counters and maps in the host start afresh. No scene
// renderer is attached by default; tests that need routing beyond race end call attach_scene
// first.
struct EventRouting : ::testing::Test {
    // Declared before the host, which keeps a raw pointer to it, so the host is destroyed first
    // and never outlives its context.
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    EventRoutes routes = recording_routes(std::make_index_sequence<runtime::kEventModuleCount>());
    Recorder recorder;
    // Only the address of this byte is used, as a non-null renderer pointer. Nothing may be read
    // or called through it.
    char scene_stand_in = 0;

    void SetUp() override {
        g_recorder = &recorder;
        host.context = context.get();
        host.event_routes = &routes;
    }
    // The recorder dies with the fixture, so the global is cleared rather than left pointing at a
    // destroyed object.
    void TearDown() override { g_recorder = nullptr; }
    // The routing only asks whether a scene renderer exists; a stand-in that
    // is never destroyed or used serves.
    void attach_scene() {
        host.scene_renderer =
            runtime::SceneRendererPtr(reinterpret_cast<platform::PcSceneRenderer*>(&scene_stand_in), {});
    }
};

// The bound is inclusive: first(2) gives {0, 1, 2}. That is the expected offer list when module n
// is the last one asked, whether it claimed the routine or the offer simply ended there.
std::vector<std::size_t> first(std::size_t n) {
    std::vector<std::size_t> v;
    for (std::size_t i = 0; i <= n; ++i) v.push_back(i);
    return v;
}

TEST_F(EventRouting, FirstClaimInTableOrderEndsTheOffer) {
    attach_scene();
    struct Case {
        std::size_t claimer;
        std::uint32_t claimed;  // counted as claimed
    };
    // Missions and race end are not counted as claims; every later module is.
    const Case cases[] = {{runtime::kEventMissions, 0},     {runtime::kEventRaceEnd, 0},
                          {runtime::kEventSprites2d, 1},    {runtime::kEventRaceArea, 1},
                          {runtime::kEventCars, 1},         {runtime::kEventSceneRenderer, 1},
                          {runtime::kEventBulkFallback, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.claimer);
        // Assigning in place empties the offered list and restores both defaults, while g_recorder
        // still points at the same object.
        recorder = Recorder{};
        recorder.claimer = c.claimer;
        // The host is shared by all the cases, so without this reset the claims of earlier cases
        // would add up.
        host.claimed_callbacks = 0;
        runtime::event_invoke(&host, 0x4A0000, 0x900000, 7);
        // The claimer itself is included and nothing after it, which proves that a claim ends the
        // offer at once.
        EXPECT_EQ(recorder.offered, first(c.claimer));
        EXPECT_EQ(host.claimed_callbacks, c.claimed);
        EXPECT_TRUE(host.unhandled_callbacks.empty());
    }
}

TEST_F(EventRouting, UnclaimedRoutineIsCountedPerEventAndRoutine) {
    attach_scene();
    runtime::event_invoke(&host, 0x4A0010, 0, 7);
    // The claimer is still at its default, so every module declines and the offer runs through the
    // bulk fallback.
    EXPECT_EQ(recorder.offered, first(runtime::kEventBulkFallback));
    runtime::event_invoke(&host, 0x4A0010, 0, 7);
    runtime::event_invoke(&host, 0x4A0010, 0, 8);
    ASSERT_EQ(host.unhandled_callbacks.size(), 2u);
    // The key packs the event number into the high 32 bits and the routine into the low 32. Event
    // 7 with 0x4A0010 gives 0x7004A0010. The two calls with event 7 share that key, while event 8
    // gets its own.
    EXPECT_EQ(host.unhandled_callbacks.at((std::uint64_t{7} << 32) | 0x4A0010), 2u);
    EXPECT_EQ(host.unhandled_callbacks.at((std::uint64_t{8} << 32) | 0x4A0010), 1u);
    EXPECT_EQ(host.claimed_callbacks, 0u);
    // This total rises on each invocation, claimed or not, hence 3 for the three calls.
    EXPECT_EQ(host.event_callbacks, 3u);
    EXPECT_EQ(host.last_event, 8u);
    EXPECT_EQ(host.last_callback, 0x4A0010u);
}

TEST_F(EventRouting, SpecialCountersNeedTheirEventNumberAndStayOutOfTheUnhandledMap) {
    attach_scene();
    struct Case {
        std::uint32_t routine, event;
        // A pointer to member lets the table name the counter that a case should raise, so one
        // loop can check them all.
        std::uint32_t runtime::GameHost::*counter;  // null: none counts
    };
    // 0x49E4A0 appears twice on purpose: with event 405 it raises event405_ctrl, with event 12 it
    // raises nothing. Even then it must not enter the unhandled map, so that exemption depends on
    // the routine and not on the event number.
    const Case cases[] = {
        {0x49E490, 405, &runtime::GameHost::event405_init}, {0x49E4A0, 405, &runtime::GameHost::event405_ctrl},
        {0x414940, 406, &runtime::GameHost::event406_init}, {0x414980, 406, &runtime::GameHost::event406_ctrl},
        {0x414BB0, 406, &runtime::GameHost::event406_destroy}, {0x49E4A0, 12, nullptr},
        {0x427F70, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.routine);
        // A new host per case starts all five counters at zero. It borrows the fixture's context
        // and recording routes, whose entries all decline here.
        runtime::GameHost fresh;
        fresh.context = context.get();
        fresh.event_routes = &routes;
        fresh.scene_renderer =
            runtime::SceneRendererPtr(reinterpret_cast<platform::PcSceneRenderer*>(&scene_stand_in), {});
        runtime::event_invoke(&fresh, c.routine, 0, c.event);
        // Summing all five also catches a second counter raised by mistake, which checking the
        // expected one alone would miss.
        const std::uint32_t total = fresh.event405_init + fresh.event405_ctrl + fresh.event406_init +
                                    fresh.event406_ctrl + fresh.event406_destroy;
        EXPECT_EQ(total, c.counter != nullptr ? 1u : 0u);
        if (c.counter != nullptr) {
            EXPECT_EQ(fresh.*c.counter, 1u);
        }
        EXPECT_TRUE(fresh.unhandled_callbacks.empty());
    }
}

TEST_F(EventRouting, WithoutSceneRendererOnlyMissionsAndRaceEndAreOfferedAndNothingIsCounted) {
    runtime::event_invoke(&host, 0x4A0020, 0, 9);
    // The offer stops after race end although nobody claimed the routine, because the later
    // modules need a scene renderer.
    EXPECT_EQ(recorder.offered, first(runtime::kEventRaceEnd));
    EXPECT_TRUE(host.unhandled_callbacks.empty());
    EXPECT_EQ(host.claimed_callbacks, 0u);
    EXPECT_EQ(host.event_callbacks, 1u);

    // Without a context nothing is offered at all.
    host.context = nullptr;
    // Clears the offers of the first call, so an empty list below speaks for the second call
    // alone.
    recorder = Recorder{};
    runtime::event_invoke(&host, 0x4A0020, 0, 9);
    EXPECT_TRUE(recorder.offered.empty());
    // The invocation is counted before the context is looked at, so it rises from 1 to 2 even
    // though no module was asked.
    EXPECT_EQ(host.event_callbacks, 2u);
}

TEST_F(EventRouting, ModuleFaultsAfterRaceEndAreReportedAndRaisedAgain) {
    attach_scene();
    recorder.thrower = runtime::kEventRaceSound;
    testing::internal::CaptureStderr();
    EXPECT_THROW(runtime::event_invoke(&host, 0x4A0030, 0, 44), std::runtime_error);
    // The event number is printed in decimal and the callback in lower-case hexadecimal without a
    // prefix. The line is written before the same exception reaches the caller.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "event 44 callback 4a0030 threw: module fault\n");

    recorder = Recorder{};
    recorder.thrower = runtime::kEventMissions;
    testing::internal::CaptureStderr();
    EXPECT_THROW(runtime::event_invoke(&host, 0x4A0030, 0, 44), std::runtime_error);
    // A fault in the missions entry still reaches the caller, but no line is printed for it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(EventRoutingSystem, ModulesNotInTheBuildArePassedOver) {
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    host.context = context.get();
    runtime::event_invoke(&host, 0x4A0040, 0, 5);
    EXPECT_TRUE(host.unhandled_callbacks.empty());
    EXPECT_EQ(host.event_callbacks, 1u);
    const EventRoutes& routes = runtime::system_event_routes();
    EXPECT_NE(routes.entries[runtime::kEventSceneRenderer], nullptr);
}

}  // namespace

namespace {

// The system's table offers the 2D sprites third: the animation init is
// theirs and counts as claimed.
TEST_F(EventRouting, TheSystemTableGivesTheAnimationEventsToThe2dSprites) {
    // With no table of its own the host falls back to the system table, so the recording entries
    // play no part here.
    host.event_routes = nullptr;
    attach_scene();
    EXPECT_NE(runtime::system_event_routes().entries[runtime::kEventSprites2d], nullptr);
    runtime::event_invoke(&host, 0x427E30, 0, 398);
    EXPECT_EQ(host.claimed_callbacks, 1u);
    ASSERT_TRUE(context->sprite2d);
    // The count shows that the sprite module really ran its init, beyond merely claiming the
    // callback.
    EXPECT_EQ(context->sprite2d->inits, 1u);
    EXPECT_TRUE(host.unhandled_callbacks.empty());
}

}  // namespace

namespace {

// The request manager's four callbacks are claimed in the system table;
// 0x46C220 is left to the fallback, unclaimed.
TEST_F(EventRouting, TheSystemTableGivesTheRequestCallbacksToTheRequestManager) {
    host.event_routes = nullptr;
    // The request manager runs on the renderer's matrix stack: a real one,
    // over the image words a renderer reads.
    const test_support::ImageStateScope image_state;
    test_support::SyntheticImage image;
    // The words must be in place before installation, because both the installed bytes and the
    // identity are taken from image.bytes.
    test_support::place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    host.scene_renderer = runtime::SceneRendererPtr(&renderer, {});
    EXPECT_NE(runtime::system_event_routes().entries[runtime::kEventRaceRequests], nullptr);
    EXPECT_NE(runtime::system_event_routes().entries[runtime::kEventRaceArea], nullptr);
    testing::internal::CaptureStderr();
    runtime::event_invoke(&host, 0x46C200, 0, 396);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(host.claimed_callbacks, 1u);
    ASSERT_TRUE(context->traffic);
    // The translated frame step ran on the renderer's stack to its end.
    EXPECT_FALSE(context->traffic->traffic.latched) << context->traffic->traffic.text;
    runtime::event_invoke(&host, 0x46C220, 0, 396);
    // The count is still 1 from the first callback, so this one was not claimed.
    EXPECT_EQ(host.claimed_callbacks, 1u);
    // The host belongs to the fixture and outlives the renderer on this stack, so its pointer is
    // dropped before the renderer is destroyed.
    host.scene_renderer.reset();
}

// The request display played on the renderer: an object of kind 19 in the
// manager's list draws its render pass whatever event is in play; the pass
// recorded during the run reaches the renderer's draw list player once the
// display is over.
TEST_F(EventRouting, TheRequestDisplaysDrawListIsPlayedOnTheRenderer) {
    host.event_routes = nullptr;
    const test_support::ImageStateScope image_state;
    test_support::SyntheticImage image;
    test_support::place_scene_render_words(image);
    constexpr std::uint32_t kVtable = 0x5E5AA8, kBaseMethod = 0x49A650, kManager = 0x7F9460, kCar = 0x7A0000;
    // Slots 1 to 8 all get the base method and slot 0 is left alone. The next two writes then
    // replace slot 3 (offset 12) and slot 4 (offset 16), so they must come after this loop.
    for (std::uint32_t slot = 1; slot < 9; ++slot) image.put32(kVtable + 4 * slot, kBaseMethod);
    image.put32(kVtable + 12, 0x50B3A0);
    image.put32(kVtable + 16, 0x50ADA0);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    host.scene_renderer = runtime::SceneRendererPtr(&renderer, {});
    platform::NativeRaceTraffic& traffic = platform::native_race_traffic(*context);
    platform::PcRaceMemory memory;
    // The mapping comes first: the request heap and the guest memory writes below depend on it.
    platform::native_race_requests_map(*context, traffic, memory);
    platform::GuestHeap& heap = *traffic.request_heap;
    // The list: one object of kind 19; an event of kind 19 approached.
    const std::uint32_t list = heap.alloc(28), object = heap.alloc(20), node = heap.alloc(12);
    memory.put32(list + 0x08, 1);
    memory.put32(object, kVtable);
    memory.put32(object + 4, kManager);
    memory.put32(object + 8, 19);
    memory.put32(node, object);
    memory.put32(node + 8, 1);
    // With a single node, all three node pointers of the list, at 0x0C, 0x10 and 0x14, refer to
    // it.
    memory.put32(list + 0x0C, node);
    memory.put32(list + 0x10, node);
    memory.put32(list + 0x14, node);
    memory.put32(kManager + 0x78, list);
    context->mode.current = 16;
    context->race.work.assign(4336, 0);
    context->events.slots[8].argument = kCar;
    context->events.slots[8].flags = 2;
    // The event reaches its data through offset 0x58, and the first word of that data is 19, the
    // same kind the object carries at offset 8. The two must agree for this object to match the
    // event.
    const std::uint32_t data = heap.alloc(0x100), event = heap.alloc(0x80);
    memory.put32(data, 19);
    memory.put16(event, 300);
    memory.put16(event + 2, 400);
    memory.put32(event + 8, 2);
    memory.put32(event + 0x58, data);
    memory.put32(kManager + 0x7C, heap.alloc(28));
    memory.put32(kManager + 0x80, event);
    // Taken before the event, so the check at the end measures only what this display adds.
    const std::uint32_t played = platform::native_race_area(*context).draw_records;
    testing::internal::CaptureStderr();
    runtime::event_invoke(&host, 0x46C210, 0, 396);
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(traffic.traffic.latched) << traffic.traffic.text;
    EXPECT_EQ(traffic.draw_faults, 0u);
    const auto& leaves = platform::native_race_area(*context).draw_leaves;
    // Each of these draw leaves must be reached exactly once. A leaf that was never called has no
    // map entry and reads as 0 instead of making at() throw.
    for (const std::uint32_t leaf : {0x4044A0u, 0x4044E0u, 0x409DF0u, 0x4052B0u, 0x4052C0u, 0x4044C0u})
        EXPECT_EQ(leaves.count(leaf) ? leaves.at(leaf) : 0u, 1u) << std::hex << leaf;
    // Six more records for six leaves called once each leaves no room for an extra or repeated
    // draw.
    EXPECT_EQ(platform::native_race_area(*context).draw_records, played + 6u);
    host.scene_renderer.reset();
}

}  // namespace

namespace {

// Entry 4 of the system table is the race HUD's: it claims the publishers'
// six init, control and destroy callbacks and passes everything else over.
TEST_F(EventRouting, TheSystemTableGivesThePublisherCallbacksToTheRaceHud) {
    const test_support::ImageStateScope image_state;
    test_support::SyntheticImage image;
    test_support::place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    host.scene_renderer = runtime::SceneRendererPtr(&renderer, {});
    // Only the race HUD's entry is filled in, so a claim counted below can come from no other
    // module.
    EventRoutes only;
    only.entries[runtime::kEventRaceHud] = runtime::system_event_routes().entries[runtime::kEventRaceHud];
    ASSERT_NE(only.entries[runtime::kEventRaceHud], nullptr);
    host.event_routes = &only;
    // The last two lie just below and one byte above the claimed 0x4970F0, so the match has to be
    // exact and not by range.
    for (const std::uint32_t other : {0x4998C0u, 0x4BEB00u, 0x4970E0u, 0x4970F1u}) {
        runtime::event_invoke(&host, other, 0, 403);
        EXPECT_EQ(host.claimed_callbacks, 0u) << std::hex << other;
    }
    // Declining a callback must not create the HUD state; it appears only once a callback is
    // claimed.
    EXPECT_FALSE(context->race_hud);
    for (const std::uint32_t callback : {0x4970F0u, 0x497210u, 0x498590u, 0x4BC9E0u, 0x4BCC40u, 0x4B8DF0u})
        runtime::event_invoke(&host, callback, 0, 403);
    EXPECT_EQ(host.claimed_callbacks, 6u);
    ASSERT_TRUE(context->race_hud);
    // The 46 characters are exactly the length of the expected text, which breaks off inside a
    // word so that what follows is left to the next check.
    EXPECT_EQ(platform::native_race_hud_status(*context).substr(0, 46),
              "hud variant=0 preset=0 sprani 0/0/0 draws=0 ga");
    EXPECT_NE(platform::native_race_hud_status(*context).find(" gad 1/1/0 navi 1/0/0(init failed)"),
              std::string::npos)
        << platform::native_race_hud_status(*context);
}

}  // namespace
