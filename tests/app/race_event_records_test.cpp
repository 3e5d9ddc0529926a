// The race's own tasks over the default synthetic image: the event slots the
// race start arms take their routines from the image's routine records, and
// each routine reaches the module that answers it through the host's event
// routing; the fixed works of the car slots and of the scene effects come
// from the image's initial descriptors.
#include "app/event_routing.h"
#include "app/game_host.h"
#include "d3d9/pc_soft_device.h"
#include "hud/race_hud_runtime.h"
#include "install/exe_packs.h"
#include "race/race_core.h"
#include "race/race_end.h"
#include "race/race_hud_sprites.h"
#include "race/race_sound.h"
#include "race_area/race_area_events.h"
#include "race_area/race_manager_runtime.h"
#include "render/pc_frame_render.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/event_control.h"
#include "runtime/event_metadata.h"
#include "runtime/native_runtime_context.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "support/synthetic_image_race_events.h"
#include "support/synthetic_image_sprite_task.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using runtime::EventOffer;
using runtime::EventRoutes;

// Which system module claimed each routine, in call order.
struct Claim {
    std::uint32_t routine;
    std::size_t module;
    std::uint32_t event;
};
std::vector<Claim>* g_claims = nullptr;

template <std::size_t I>
bool spying_entry(const EventOffer& offer) {
    const runtime::EventEntry system = runtime::system_event_routes().entries[I];
    if (system == nullptr || !system(offer)) return false;
    g_claims->push_back({offer.routine, I, offer.event});
    return true;
}

template <std::size_t... I>
EventRoutes spying_routes(std::index_sequence<I...>) {
    EventRoutes routes;
    ((routes.entries[I] = &spying_entry<I>), ...);
    return routes;
}

void invoke(void* user, std::uint32_t routine, std::uint32_t work, std::uint32_t event) {
    runtime::event_invoke(user, routine, work, event);
}

struct RaceEventRecords : ::testing::Test {
    test_support::ImageStateScope image_state;
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    std::unique_ptr<platform::PcSoftD3D9Device> device;
    std::unique_ptr<platform::PcSceneRenderer> renderer;
    runtime::GameHost host;
    EventRoutes routes = spying_routes(std::make_index_sequence<runtime::kEventModuleCount>());
    std::vector<Claim> claims;

    void SetUp() override {
        g_claims = &claims;
        test_support::SyntheticImage image;
        test_support::place_scene_render_words(image);
        std::string error;
        ASSERT_TRUE(
            test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
            << error;
        ASSERT_TRUE(platform::parse_event_metadata(platform::EmbeddedEventMetadata,
                                                   platform::EmbeddedEventMetadataSize, *context, &error))
            << error;
        driving::init_event_control_440bf0(context->events, context->event_descriptors, context->routine_descriptors);
        device = std::make_unique<platform::PcSoftD3D9Device>(64, 48);
        renderer = std::make_unique<platform::PcSceneRenderer>(*device);
        host.context = context.get();
        host.scene_renderer = runtime::SceneRendererPtr(renderer.get(), {});
        host.event_routes = &routes;
    }
    void TearDown() override {
        host.scene_renderer.reset();
        g_claims = nullptr;
    }

    void pass() {
        driving::event_control_43fab0(context->events, driving::PcEventServices{&host, &invoke, nullptr});
    }
    std::size_t claimer(std::uint32_t routine) const {
        for (const Claim& c : claims)
            if (c.routine == routine) return c.module;
        return runtime::kEventModuleCount;
    }
};

// Record -> module: the one module that answers each routine the record
// names, also when every module is offered it.
struct Expected {
    std::uint32_t record;
    std::size_t module;  // the event routes' answer for init and destructor
    std::size_t control;  // and for control
    // 0 none (or the scene renderer's own car display), 1 race manager
    // display, 2 race area display, 3 race HUD display
    std::uint32_t display_claimer;
    std::size_t claimer(std::uint32_t routine, const test_support::RaceRoutineRecord& r) const {
        return routine == r.control ? control : module;
    }
};
// The camera override starts with the mission events and runs its frames
// with the player car's routines, which the race end's camera answers.
constexpr Expected kExpected[] = {
    {28, runtime::kEventMissions, runtime::kEventCars, 0},
    {50, runtime::kEventRaceManager, runtime::kEventRaceManager, 1},
    {14, runtime::kEventRaceArea, runtime::kEventRaceArea, 2},
    {13, runtime::kEventSceneRenderer, runtime::kEventSceneRenderer, 0},
    {20, runtime::kEventRaceArea, runtime::kEventRaceArea, 2},
    {27, runtime::kEventMissions, runtime::kEventMissions, 0},
    {52, runtime::kEventCars, runtime::kEventCars, 0},
    {35, runtime::kEventCars, runtime::kEventCars, 0},
    {33, runtime::kEventCars, runtime::kEventCars, 0},
    {21, runtime::kEventRaceEnd, runtime::kEventRaceEnd, 0},
    {80, runtime::kEventRaceEnd, runtime::kEventRaceEnd, 0},
    {38, runtime::kEventCars, runtime::kEventCars, 0},
    {40, runtime::kEventCars, runtime::kEventCars, 0},
    {41, runtime::kEventCars, runtime::kEventCars, 0},
    {23, runtime::kEventRaceSound, runtime::kEventRaceSound, 0},
    {15, runtime::kEventRaceHud, runtime::kEventRaceHud, 3},
    {55, runtime::kEventRaceHud, runtime::kEventRaceHud, 3},
    {59, runtime::kEventMissions, runtime::kEventMissions, 0},
    // The alpha flush has a display only, which the scene renderer draws.
    {57, runtime::kEventModuleCount, runtime::kEventModuleCount, 0},
};

TEST_F(RaceEventRecords, TheImageRecordsAreTheOnesPlacedAndEachArmsItsRaceStartSlot) {
    const auto records = test_support::synthetic_race_routine_records();
    ASSERT_EQ(records.size(), std::size(kExpected));
    for (const test_support::RaceRoutineRecord& r : records) {
        SCOPED_TRACE(r.task);
        const driving::PcRoutineDescriptor& d = context->routine_descriptors[r.record];
        EXPECT_EQ(d.init, r.init);
        EXPECT_EQ(d.control, r.control);
        EXPECT_EQ(d.display, r.display);
        EXPECT_EQ(d.shadow, r.shadow);
        EXPECT_EQ(d.destructor, r.destructor);
        driving::event_setup_440110(context->events, r.slot, r.record, context->event_descriptors,
                                    context->routine_descriptors);
        const driving::PcEventSlot& slot = context->events.slots[r.slot];
        EXPECT_EQ(slot.flags & driving::kEventOpenPending, driving::kEventOpenPending);
        EXPECT_EQ(slot.init, r.init);
        EXPECT_EQ(slot.control, r.control);
        EXPECT_EQ(slot.destructor, r.destructor);
    }
}

TEST_F(RaceEventRecords, EveryRoutineOfARecordIsClaimedByItsModuleAlone) {
    const auto records = test_support::synthetic_race_routine_records();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const test_support::RaceRoutineRecord& r = records[i];
        SCOPED_TRACE(r.task);
        EXPECT_EQ(r.record, kExpected[i].record);
        for (const std::uint32_t routine : {r.init, r.control, r.destructor}) {
            if (routine == 0) continue;
            std::vector<std::size_t> takers;
            for (std::size_t m = 0; m < runtime::kEventModuleCount; ++m) {
                EventRoutes only;
                only.entries[m] = routes.entries[m];
                host.event_routes = &only;
                claims.clear();
                testing::internal::CaptureStderr();
                runtime::event_invoke(&host, routine, context->events.slots[r.slot].argument, r.slot);
                testing::internal::GetCapturedStderr();
                if (!claims.empty()) takers.push_back(m);
            }
            EXPECT_EQ(takers, std::vector<std::size_t>{kExpected[i].claimer(routine, r)}) << std::hex << routine;
        }
        host.event_routes = &routes;
        const std::uint32_t work = context->events.slots[r.slot].argument;
        std::uint32_t display_claimer = 0;
        if (platform::native_race_manager_display(*context, r.display))
            display_claimer = 1;
        else if (platform::native_race_area_display(*context, *renderer, r.display, work, 0))
            display_claimer = 2;
        else if (platform::native_race_hud_display(*context, *renderer, r.display, work, 0))
            display_claimer = 3;
        EXPECT_EQ(display_claimer, r.display == 0 ? 0u : kExpected[i].display_claimer) << std::hex << r.display;
    }
}

// The race start's arming, one event control pass (init and control), then
// a close and a pass (destructor): every routine run reaches its module, no
// routine is left unhandled and no service reports a hole. A slot that
// several records share (the player car's, the result screen's) takes each
// further record in a round of its own, after the one before has closed.
TEST_F(RaceEventRecords, ArmingTheRaceStartSlotsRunsTheirModules) {
    const auto records = test_support::synthetic_race_routine_records();
    const auto round_of = [&](std::size_t i) {
        std::size_t round = 0;
        for (std::size_t j = 0; j < i; ++j) round += records[j].slot == records[i].slot ? 1 : 0;
        return round;
    };
    std::size_t rounds = 0;
    for (std::size_t i = 0; i < records.size(); ++i) rounds = std::max(rounds, round_of(i) + 1);
    for (std::size_t round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        claims.clear();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (round_of(i) == round)
                driving::event_setup_440110(context->events, records[i].slot, records[i].record,
                                            context->event_descriptors, context->routine_descriptors);
        testing::internal::CaptureStderr();
        pass();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (round_of(i) == round) driving::event_close_4401d0(context->events, records[i].slot);
        pass();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("[service] hole"), std::string::npos) << log;
        EXPECT_TRUE(host.unhandled_callbacks.empty());
        for (std::size_t i = 0; i < std::size(kExpected); ++i) {
            if (round_of(i) != round) continue;
            const test_support::RaceRoutineRecord& r = records[i];
            SCOPED_TRACE(r.task);
            EXPECT_EQ(claimer(r.init), kExpected[i].module);
            EXPECT_EQ(claimer(r.control), kExpected[i].control);
            if (r.destructor != 0) {
                EXPECT_EQ(claimer(r.destructor), kExpected[i].module);
            }
            for (const Claim& c : claims) {
                if (c.routine == r.init || c.routine == r.control) {
                    EXPECT_EQ(c.event, r.slot);
                }
            }
        }
    }
    EXPECT_EQ(context->race.manager.init_count, 1u);
    EXPECT_EQ(context->race.manager.destroy_count, 1u);
    // The race sound, the two publishers and the race clock ran their
    // routines (the navigation publisher's init reads the player car's
    // work, which no course world here builds, so only its init is
    // counted); the clock started at its rate of one tick a frame and ran
    // one frame.
    EXPECT_EQ(platform::native_race_sound_status(*context).rfind("race sound inits=1 controls=1 destroys=1 skipped=0 ", 0),
              0u)
        << platform::native_race_sound_status(*context);
    const std::string hud = platform::native_race_hud_status(*context);
    EXPECT_NE(hud.find(" gad 1/1/0 navi 1/"), std::string::npos) << hud;
    EXPECT_EQ(context->mission_events.counters.clock_controls, 1u);
    EXPECT_EQ(driving::Bytes(context->race.g_84210c.data(), context->race.g_84210c.size()).f32(platform::RaceGameClock::kRate),
              1.0f);
}

// The camera override's slot starts the override idle; a camera script
// started afterwards (the image's scripts end the override on their first
// frame) runs on the slot's next control, which hands the camera back, and
// later controls find it idle and run nothing.
TEST_F(RaceEventRecords, TheCameraOverrideSlotPlaysAStartedScriptToItsEnd) {
    const auto records = test_support::synthetic_race_routine_records();
    const test_support::RaceRoutineRecord* slot = nullptr;
    for (const test_support::RaceRoutineRecord& r : records)
        if (r.init == 0x4866D0) slot = &r;
    ASSERT_NE(slot, nullptr);
    driving::event_setup_440110(context->events, slot->slot, slot->record, context->event_descriptors,
                                context->routine_descriptors);
    const auto active = [&] {
        std::int32_t word = 0;
        std::memcpy(&word, context->mission_events.camera_override.bytes.data() + 24, 4);
        return word;
    };
    context->mission_events.camera_override.bytes.fill(0xCC);
    testing::internal::CaptureStderr();
    pass();
    EXPECT_EQ(active(), 0);
    platform::native_race_start_camera_4871a0(*context, 10);
    EXPECT_EQ(active(), 1);
    EXPECT_EQ(context->mission_events.camera_override.bytes[20], 10);
    pass();
    EXPECT_EQ(active(), 0);
    pass();
    const std::string log = testing::internal::GetCapturedStderr();
    // The slot's control is claimed on each of the three passes; the
    // override ran its one frame.
    EXPECT_EQ(context->car_events.counters.end_camera_calls, 3u);
    EXPECT_NE(platform::native_race_end_status(*context).find(" camera=1 start_camera=1 "), std::string::npos)
        << platform::native_race_end_status(*context);
    EXPECT_EQ(log.find("[service] hole"), std::string::npos) << log;
    EXPECT_TRUE(host.unhandled_callbacks.empty());
}

// The sprite animations' slot opens at start-up with its record's
// routines and draws in the last display pass; its first pass runs the
// animation init, and a pass in a race-end mode ticks the animations.
TEST_F(RaceEventRecords, TheSpriteAnimationSlotOpensAtStartUpAndTicksInTheRaceEnd) {
    const driving::PcEventSlot& slot = context->events.slots[test_support::kSpriteTaskSlot];
    EXPECT_EQ(slot.flags & driving::kEventOpenPending, driving::kEventOpenPending);
    EXPECT_EQ(slot.init, test_support::kSpriteTaskRoutines[0]);
    EXPECT_EQ(slot.control, test_support::kSpriteTaskRoutines[1]);
    EXPECT_EQ(slot.display, test_support::kSpriteTaskRoutines[2]);
    EXPECT_EQ(slot.display_scene, test_support::kSpriteTaskPasses);
    testing::internal::CaptureStderr();
    context->mode.current = 32;
    pass();
    ASSERT_TRUE(context->sprite2d);
    EXPECT_EQ(context->sprite2d->inits, 1u);
    EXPECT_EQ(context->sprite2d->controls, 0u);
    context->mode.current = 25;
    pass();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(context->sprite2d->inits, 1u);
    EXPECT_EQ(context->sprite2d->controls, 1u);
    EXPECT_EQ(claimer(test_support::kSpriteTaskRoutines[1]), runtime::kEventSprites2d);
    EXPECT_EQ(log.find("[service] hole"), std::string::npos) << log;
    EXPECT_TRUE(host.unhandled_callbacks.empty());
}

// The sky's backdrop draws in pass 3, the player's car and the area's
// course in pass 5 and the alpha flush in pass 6, the passes the image's
// initial descriptors give their slots, and no race task draws in any
// other pass.
TEST_F(RaceEventRecords, TheSkyAndTheAreaDrawInThePassesTheirSlotsName) {
    for (const test_support::EventDisplayMask& d : test_support::synthetic_event_display_masks())
        EXPECT_EQ(context->event_descriptors[d.slot].display_scene, d.mask) << d.slot;
    for (const test_support::RaceRoutineRecord& r : test_support::synthetic_race_routine_records()) {
        driving::event_setup_440110(context->events, r.slot, r.record, context->event_descriptors,
                                    context->routine_descriptors);
        context->events.slots[r.slot].flags = driving::kEventRunning;
    }
    struct Drawn {
        std::vector<std::uint32_t> displays;
        static void display(void* user, std::uint32_t routine, std::uint32_t, std::uint32_t) {
            static_cast<Drawn*>(user)->displays.push_back(routine);
        }
    };
    struct Pass {
        std::uint32_t pass;
        std::vector<std::uint32_t> displays;
    };
    const Pass kPasses[] = {{3, {platform::kRaceSkyDisplay}},
                            {5, {0x49F3E0, platform::kRaceAreaDisplay}},
                            {6, {0x405830}},
                            {7, {}},
                            {8, {}}};
    for (const Pass& p : kPasses) {
        SCOPED_TRACE(p.pass);
        Drawn drawn;
        platform::PcSceneDisplayServices services;
        services.user = &drawn;
        services.display = &Drawn::display;
        platform::PcSceneDisplayGlobals globals;
        platform::event_display_43fb40(context->events, 1u << p.pass, 0, 409, nullptr, globals, services);
        // The race manager's display draws in passes of its own.
        std::erase(drawn.displays, platform::kRaceManagerDisplay);
        EXPECT_EQ(drawn.displays, p.displays);
    }
}

// The car slots and the scene effects start with their fixed works, so the
// race manager's init finds the player's car work in slot 8; with the word
// cleared it refuses the slot as the run over an image without it did.
TEST_F(RaceEventRecords, TheFixedWorksComeFromTheInitialDescriptors) {
    for (const test_support::FixedEventWork& w : test_support::synthetic_fixed_event_works())
        EXPECT_EQ(context->events.slots[w.slot].argument, w.work) << w.slot;
    EXPECT_EQ(context->events.slots[8].argument, 0x7804B0u);
    EXPECT_EQ(context->events.slots[31].argument, 0x7804B0u + 23u * 4336u);
    struct Case {
        bool cleared;
        bool refused;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.cleared);
        context->race.manager = platform::NativeRaceManager{};
        driving::init_event_control_440bf0(context->events, context->event_descriptors, context->routine_descriptors);
        if (c.cleared) context->events.slots[8].argument = 0;
        driving::event_setup_440110(context->events, 359, 50, context->event_descriptors,
                                    context->routine_descriptors);
        testing::internal::CaptureStderr();
        pass();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(context->race.manager.init_count, 1u);
        EXPECT_EQ(context->race.manager.first_message.find("event 8 work token 0 is not the car work"),
                  c.refused ? 0u : std::string::npos)
            << context->race.manager.first_message;
    }
}

// The race camera's slot starts on the camera record the context keeps, so
// every view that reads the record through the slot's work word (its
// projection scales, its view matrix at +0x140, its view kind at +0x34A)
// reaches that record; a word naming no record of the context left the race
// score's course objects reading an unmapped matrix.
TEST_F(RaceEventRecords, TheCameraSlotStartsOnTheContextsCameraRecord) {
    const std::uint32_t camera = context->events.slots[385].argument;
    ASSERT_NE(camera, 0u);
    const auto blocks = platform::native_runtime_guest_blocks(*context);
    const platform::NativeRuntimeGuestBlock* record = nullptr;
    for (const platform::NativeRuntimeGuestBlock& b : blocks)
        if (b.guest == camera) record = &b;
    ASSERT_NE(record, nullptr) << std::hex << camera;
    EXPECT_EQ(record->host, context->frontend.g_79fe10.data());
    struct Field {
        std::uint32_t offset, length;
    };
    for (const Field f : {Field{0xB0, 8}, Field{0x140, 64}, Field{0x34A, 1}})
        EXPECT_LE(f.offset + f.length, record->length) << f.offset;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
