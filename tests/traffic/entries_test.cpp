// The entries: the hook table with its latch, the latch lines, the fault
// kinds a runner latches, the matrix stack after a fault and the status
// line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "d3d9/pc_soft_device.h"
#include "render/pc_scene_display_entries.h"
#include "race/race_area_manager.h"
#include "render/pc_scene_renderer.h"
#include "runtime/service_hole.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "support/thrown.h"
#include "traffic/traffic_wrappers.h"
#include "traffic_rig.h"

namespace {

using velora::platform::NativeRaceTraffic;
using velora::platform::NativeRuntimeContext;
using velora::platform::PcRaceContext;
using velora::platform::PcRaceUnmapped;
using velora::platform::TrafficLatch;
using velora::platform::traffic_module::TrafficUnported;

struct TrafficEntries : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> owned = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& context = *owned;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
};

TEST_F(TrafficEntries, StatusLineOfAFreshState) {
    EXPECT_EQ(velora::platform::native_race_traffic_status(context), "race traffic: not started");
    velora::platform::native_race_traffic(context);
    EXPECT_EQ(velora::platform::native_race_traffic_status(context),
              "race traffic inits=0 controls=0 destroys=0 cars: init=0 ctrl=0 dest=0 rankings=0 skipped=0 "
              "texture_swaps_not_applied=0 latched=0 routed: missing:");
}

// The object, thrill and score sections of the status line appear once any
// of their counts is set or they latched, each on its own.
TEST_F(TrafficEntries, StatusLineShowsEachSectionThatRanOrLatched) {
    struct Row {
        const char* what;
        std::uint32_t object_init, object_ctrl, object_disp;
        bool objects_latched;
        std::uint32_t thrill_runs;
        bool thrill_latched;
        std::uint32_t score_runs;
        bool score_latched;
        bool objects, thrill, score;
    } rows[] = {
        {"none", 0, 0, 0, false, 0, false, 0, false, false, false, false},
        {"an object init", 1, 0, 0, false, 0, false, 0, false, true, false, false},
        {"an object control", 0, 1, 0, false, 0, false, 0, false, true, false, false},
        {"an object display", 0, 0, 1, false, 0, false, 0, false, true, false, false},
        {"the objects latched", 0, 0, 0, true, 0, false, 0, false, true, false, false},
        {"a thrill run", 0, 0, 0, false, 1, false, 0, false, false, true, false},
        {"the thrill latched", 0, 0, 0, false, 0, true, 0, false, false, true, false},
        {"a score run", 0, 0, 0, false, 0, false, 1, false, false, false, true},
        {"the score latched", 0, 0, 0, false, 0, false, 0, true, false, false, true},
    };
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        t.object_init = r.object_init;
        t.object_ctrl = r.object_ctrl;
        t.object_disp = r.object_disp;
        t.objects.latched = r.objects_latched;
        t.thrill_runs = r.thrill_runs;
        t.thrill.latched = r.thrill_latched;
        t.score_runs = r.score_runs;
        t.score.latched = r.score_latched;
        const std::string s = velora::platform::native_race_traffic_status(context);
        EXPECT_EQ(s.find(" objects init=") != std::string::npos, r.objects) << s;
        EXPECT_EQ(s.find(" OBJECTS LATCHED fault=") != std::string::npos, r.objects_latched) << s;
        EXPECT_EQ(s.find(" thrill runs=") != std::string::npos, r.thrill) << s;
        EXPECT_EQ(s.find(" THRILL LATCHED fault=") != std::string::npos, r.thrill_latched) << s;
        EXPECT_EQ(s.find(" score runs=") != std::string::npos, r.score) << s;
        EXPECT_EQ(s.find(" SCORE LATCHED fault=") != std::string::npos, r.score_latched) << s;
    }
}

TEST_F(TrafficEntries, HookTable) {
    struct Case {
        std::uint32_t x86;
        bool latched_before;
        bool answer;
        std::uint32_t inits, controls, destroys, skipped;
        bool latched_after;
        bool car_without_work = false;  // slot 8 in use with no car work: the run faults
    };
    const Case cases[] = {
        {0x47D8B0, false, true, 0, 0, 0, 0, false},
        // Init runs: on a bare context its first car work latches.
        {0x47DAC0, false, true, 1, 0, 0, 0, true},
        {0x47DC00, false, true, 0, 0, 1, 0, false},
        {0x47EC00, false, true, 0, 1, 0, 0, false},
        {0x4B0330, false, true, 0, 0, 0, 0, false},
        {0x47EC01, false, false, 0, 0, 0, 0, false},
        // Latched: the running cases skip and answer 1; destroy still counts.
        {0x47D8B0, true, true, 0, 0, 0, 1, true},
        {0x47EC00, true, true, 0, 1, 0, 1, true},
        {0x4B0330, true, true, 0, 0, 0, 1, true},
        {0x47DC00, true, true, 0, 0, 1, 0, true},
        // Init resets before its latch test and runs (and latches as above).
        {0x47DAC0, true, true, 1, 0, 0, 0, true},
        // Mark faults on the car it cannot reach: it answers 0 and latches.
        {0x4B0330, false, false, 0, 0, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        NativeRuntimeContext ctx;
        NativeRaceTraffic& t = velora::platform::native_race_traffic(ctx);
        if (c.latched_before) t.traffic = {true, 0x47D8B0, "PC 47D8B0: x"};
        if (c.car_without_work) ctx.events.slots[8].flags = 2;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(velora::platform::native_race_traffic_hook(ctx, c.x86, stack), c.answer) << std::hex << c.x86;
        EXPECT_EQ(t.inits, c.inits) << std::hex << c.x86;
        EXPECT_EQ(t.controls, c.controls) << std::hex << c.x86;
        EXPECT_EQ(t.destroys, c.destroys) << std::hex << c.x86;
        EXPECT_EQ(t.skipped, c.skipped) << std::hex << c.x86;
        EXPECT_EQ(t.traffic.latched, c.latched_after) << std::hex << c.x86;
        ::testing::internal::GetCapturedStderr();
    }
}

TEST_F(TrafficEntries, ATrafficFaultSkipsTheHookUntilTheNextInit) {
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    EXPECT_FALSE(velora::platform::native_race_traffic_car_service(context, 0x479671, 0x900000, stack));
    EXPECT_FALSE(velora::platform::native_race_traffic_car_service(context, 0x479670, 0, stack));
    EXPECT_FALSE(t.traffic.latched);  // neither ran
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(velora::platform::native_race_traffic_car_service(context, 0x479670, 0x900000, stack));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The radius row runs now: the unmapped car work is the fault, latched with its address.
    EXPECT_NE(("\n" + err).find("\nrace traffic latched: unmapped PC address: race area: PC address 0x900000"),
              std::string::npos)
        << err;
    EXPECT_TRUE(t.traffic.latched);
    EXPECT_EQ(t.traffic.address, 0x900000u);
    EXPECT_TRUE(velora::platform::native_race_traffic_hook(context, 0x47EC00, stack));
    EXPECT_EQ(t.skipped, 1u);
    EXPECT_EQ(t.controls, 1u);
    EXPECT_FALSE(velora::platform::native_race_traffic_ranking(context, 0, stack));  // latched: 0
    EXPECT_EQ(t.rankings, 0u);
    const std::string s = velora::platform::native_race_traffic_status(context);
    EXPECT_NE(s.find("latched=1 fault=900000 (unmapped PC address: race area: PC address 0x900000"), std::string::npos) << s;
    // Init clears the latch and runs: on a bare context the first car work
    // it gives a slot word (slot 8's, none) is the new fault.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(velora::platform::native_race_traffic_hook(context, 0x47DAC0, stack));
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(t.traffic.latched);
    EXPECT_EQ(t.traffic.address, 0u);
}

TEST_F(TrafficEntries, ScoreFaultLatchesOnceWithItsLine) {
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    context.frontend.event.race_variant = 9;
    context.mode.current = 16;
    // A variant-9 word whose known flag is clear makes the score's second
    // question fault.
    context.race.manager.variant9_known = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(velora::platform::native_race_score(context, stack, 0x4F2DF0, 5));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The score asks the mission byte (0: scoring goes on), then the
    // variant-9 word.
    EXPECT_NE(err.find("race score latched: PC 4B00D0: 8421C0 unknown (pc 4f2df0 arg 5, mode 16 variant 9, "
                       "last service 4957f0)\n"),
              std::string::npos)
        << err;
    EXPECT_TRUE(t.score.latched);
    EXPECT_EQ(t.score.address, 0x4B00D0u);
    EXPECT_FALSE(velora::platform::native_race_score(context, stack, 0x4F2DF0, 5));
    EXPECT_EQ(t.score_runs, 1u);
    EXPECT_EQ(t.score_skipped, 1u);
    const std::string s = velora::platform::native_race_traffic_status(context);
    EXPECT_NE(s.find(" score runs=1 skipped=1 SCORE LATCHED fault=4B00D0 (PC 4B00D0: 8421C0 unknown)"),
              std::string::npos)
        << s;
    // The traffic init clears the score's latch too.
    EXPECT_TRUE(velora::platform::native_race_traffic_hook(context, 0x47DAC0, stack));
    EXPECT_FALSE(t.score.latched);
}

TEST_F(TrafficEntries, ThrillFaultLineAndItsEventDump) {
    setenv("VLR_THRILL_DEBUG", "1", 1);
    context.events.slots[20].flags = 2;
    context.events.slots[20].argument = 0x1234;
    context.events.slots[20].init = 0x4A5F10;
    velora::platform::NativeThrillBinding binding;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(velora::platform::native_race_traffic_thrill(context, stack, 0x464D20, binding));
    const std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("VLR_THRILL_DEBUG");
    // The mode's frame runs; with no player car its first read of the car faults.
    EXPECT_NE(err.find("thrill chase latched: unmapped PC address: race area: PC address 0x68 (+4) is not mapped\n"
                       "  event 14 flags 2 work 1234 init 4a5f10 ctrl 0 fn 0\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(velora::driving::service_hole_count("native_race_traffic_thrill", "thrill.map"), 1u);
}

TEST_F(TrafficEntries, LatchedFaultKinds) {
    struct Case {
        int kind;
        std::uint32_t address;
        std::string text;
    };
    const Case cases[] = {
        {0, 0x458830, "PC 458830: traffic service not ported"},
        {1, 0x900000, "unmapped PC address: race area: PC address 0x900000 (+4) is not mapped"},
        {2, 0x47EC00, "race traffic: scratch stack overflow"},
    };
    for (const Case& c : cases) {
        velora::test_support::TrafficRig rig;
        velora::platform::traffic_module::Run run = rig.run;
        TrafficLatch latch;
        const bool ok = velora::platform::traffic_module::run_in_frame(
            rig.context, rig.traffic, rig.stack, latch, 0x47EC00, run, nullptr, [] {}, [&](PcRaceContext& race) {
                velora::platform::traffic_module::T t(race);
                if (c.kind == 0) t.call(0x458830, {1});
                if (c.kind == 1) race.memory.u32(0x900000);
                if (c.kind == 2) t.reserve(0x4010);
            });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(latch.latched);
        EXPECT_EQ(latch.address, c.address);
        EXPECT_EQ(latch.text, c.text);
    }
}

TEST_F(TrafficEntries, MatrixStackIsRestoredAfterAFaultTwoPushesDeep) {
    velora::test_support::TrafficRig rig;
    velora::driving::pc_matrix_push_unit(rig.stack);
    const std::int32_t depth = rig.stack.depth;
    TrafficLatch latch;
    const bool ok = velora::platform::traffic_module::run_in_frame(
        rig.context, rig.traffic, rig.stack, latch, 0x47EC00, rig.run, nullptr, [] {}, [&](PcRaceContext& race) {
            velora::driving::pc_matrix_push(race.matrices);
            velora::driving::pc_matrix_push(race.matrices);
            throw std::logic_error("race traffic: two deep");
        });
    EXPECT_FALSE(ok);
    EXPECT_EQ(rig.stack.depth, depth);
    EXPECT_EQ(latch.text, "race traffic: two deep");
}

TEST_F(TrafficEntries, CarCallAndCourseDifferenceLatchNothing) {
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    std::uint32_t out = 5;
    std::string error;
    EXPECT_FALSE(velora::platform::native_race_traffic_car_call(context, 0x46E4B1, 0, stack, out, error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(velora::platform::native_race_traffic_car_call(context, 0x46E4B0, 0x900000, stack, out, error));
    // The settle row runs now: the car's model byte is the first unmapped read.
    EXPECT_EQ(error, "race area: PC address 0x900011 (+1) is not mapped");
    std::int32_t diff = 77;
    EXPECT_FALSE(velora::platform::native_race_traffic_cs_diff(context, stack, 1, 2, diff));
    EXPECT_EQ(diff, 77);
    EXPECT_FALSE(t.traffic.latched);
    EXPECT_EQ(velora::platform::native_race_traffic_status(context).find("LATCHED"), std::string::npos);
}

TEST_F(TrafficEntries, ObjectInvokeRunsCountsAndLatches) {
    using velora::platform::native_race_traffic_object_invoke;
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    // Not one of the 39, and any callback while objects are switched off:
    // not claimed, nothing counted.
    EXPECT_FALSE(native_race_traffic_object_invoke(context, 0x4A0000, stack));
    EXPECT_FALSE(native_race_traffic_object_invoke(context, 0x4A9030, stack));  // a display
    EXPECT_FALSE(native_race_traffic_object_invoke(context, 0x5170D0, stack));  // dispatch only
    setenv("VLR_NO_OBJECTS", "1", 1);
    EXPECT_FALSE(native_race_traffic_object_invoke(context, 0x4AEF50, stack));
    unsetenv("VLR_NO_OBJECTS");
    EXPECT_EQ(t.object_init + t.object_ctrl + t.object_dest + t.object_skipped, 0u);

    // The end gives the work back through the router, traced on request.
    context.events.current = 40;
    context.events.slots[40].init = 0x4A8A60;
    context.events.slots[40].work_end = 0x1234;
    context.events.slots[40].flags = 2;
    setenv("VLR_OBJECTS_TRACE", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(native_race_traffic_object_invoke(context, 0x4AEF50, stack));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[objects] frame 0 event 28 callback 4aef50 work 0 flags 2\n");
    unsetenv("VLR_OBJECTS_TRACE");
    EXPECT_EQ(t.object_dest, 1u);
    EXPECT_EQ(context.events.slots[40].work_end, 0u);
    EXPECT_FALSE(t.objects.latched);

    // A control on a work that is not mapped latches and still answers 1;
    // the stack is back at its depth.
    context.events.slots[40].argument = 0x900000;
    EXPECT_TRUE(native_race_traffic_object_invoke(context, 0x4ACBC0, stack));
    EXPECT_EQ(t.object_ctrl, 1u);
    EXPECT_TRUE(t.objects.latched);
    EXPECT_EQ(t.objects.text.rfind("unmapped PC address: ", 0), 0u) << t.objects.text;
    EXPECT_EQ(stack.depth, 0);

    // Latched: counted as the slot's init, skipped, answered.
    EXPECT_TRUE(native_race_traffic_object_invoke(context, 0x4A8A60, stack));
    EXPECT_EQ(t.object_init, 1u);
    EXPECT_EQ(t.object_skipped, 1u);
    const std::string status = velora::platform::native_race_traffic_status(context);
    EXPECT_NE(status.find(" objects init=1 ctrl=1 disp=0 dest=1 skipped=1 draw_faults=0"), std::string::npos) << status;
    EXPECT_NE(status.find(" OBJECTS LATCHED fault=900"), std::string::npos) << status;
}

TEST_F(TrafficEntries, ObjectDisplayRunsItsRoutineAndHandsOnTheList) {
    using velora::platform::native_race_objects_display;
    velora::test_support::SyntheticImage image;
    velora::test_support::place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                              velora::test_support::synthetic_identity(image.bytes),
                                                              &error))
        << error;
    velora::platform::PcSoftD3D9Device soft(64, 48);
    velora::platform::PcSceneRenderer renderer(soft);
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    EXPECT_FALSE(native_race_objects_display(context, renderer, 0x4A8A60, 0));  // a start, not a display
    EXPECT_FALSE(native_race_objects_display(context, renderer, 0x4A9031, 0));
    // A placed movable in the event arena: one model draw, recorded and
    // handed to the draw list's player.
    velora::driving::service_hole_reset_for_tests();
    const std::uint64_t records =
        velora::platform::native_race_area(context).draw_records + t.draw_faults;
    const std::uint32_t slot = 40, work = 0x5F000000 + 1280 * slot;
    const auto put = [&](std::uint32_t offset, std::uint32_t v) {
        velora::driving::Bytes(t.event_arena.data(), t.event_arena.size()).put32(1280 * slot + offset, v);
    };
    put(0x54, 1);
    put(0x60, 0x57001A);
    put(0x00, 0x3F800000);
    EXPECT_TRUE(native_race_objects_display(context, renderer, 0x4A9030, work));
    EXPECT_FALSE(t.objects.latched) << t.objects.text;
    EXPECT_EQ(t.object_disp, 1u);
    ASSERT_EQ(t.object_draws.size(), 1u);
    EXPECT_EQ(t.object_draws[0].routine, 0x405360u);
    EXPECT_EQ(t.object_draws[0].args[0], 0x57001Au);
    // The race area's executor played the list: one record, or a fault of
    // the draw kept by the objects.
    const velora::platform::NativeRaceAreaRuntime& area = velora::platform::native_race_area(context);
    EXPECT_EQ(area.draw_records + t.draw_faults, records + 1);
    // A display on a work that is not mapped latches, answers 1 and hands
    // nothing on; later displays skip.
    EXPECT_TRUE(native_race_objects_display(context, renderer, 0x4A9030, 0x900000));
    EXPECT_TRUE(t.objects.latched);
    EXPECT_EQ(t.object_disp, 1u);
    EXPECT_EQ(renderer.matrix_stack.depth, 0);
    EXPECT_TRUE(native_race_objects_display(context, renderer, 0x4A8A90, work));
    EXPECT_EQ(t.object_skipped, 1u);
    EXPECT_EQ(area.draw_records + t.draw_faults, records + 1);
}

TEST_F(TrafficEntries, TrafficAndNetworkCarSlots) {
    struct Case {
        std::uint32_t init, control, destroy;
        bool car;
    };
    const Case cases[] = {
        {0x4A5F10, 0x4A60D0, 0x49A650, true},  {0x4A5B90, 0x4A5C70, 0x49A650, true},
        {0x4A5B90, 0x47E780, 0x49A650, true},  {0x4A5F10, 0x47E780, 0x49A650, true},
        {0x4704A0, 0x47E780, 0x470560, true},  {0x4AD280, 0x47E780, 0x470560, true},
        {0x4AD310, 0x47E780, 0x470560, true},  {0x4704A0, 0x47E780, 0x49A650, false},
        {0x4A5F10, 0x4A60D0, 0x470560, false}, {0, 0, 0, false},
        // Each test of each pairing on its own: the other destructor, the
        // other pairing's control, a network init with a traffic control
        // but the traffic destructor, and a traffic init with a network
        // control.
        {0x4A5B90, 0x4A5C70, 0x470560, false}, {0x4A5F10, 0x4A5C70, 0x49A650, false},
        {0x4A5B90, 0x4A60D0, 0x49A650, false}, {0x4A5B90, 0x47E780, 0x470560, false},
        {0x4A5F10, 0x47E780, 0x470560, false}, {0x4AD310, 0x4A60D0, 0x470560, false},
        {0x4AD280, 0x47E780, 0x49A650, false},
    };
    for (const Case& c : cases) {
        velora::driving::PcEventSlot s;
        s.init = c.init;
        s.control = c.control;
        s.destructor = c.destroy;
        EXPECT_EQ(velora::platform::native_traffic_car_slot(s), c.car) << std::hex << c.init << " " << c.control;
    }
}

}  // namespace

namespace {

// The course difference and the ranking run through their entries now: the
// difference of two probes in section mode, and the ranking of a car at a
// ranking point up to the race time, which nothing answers yet.
TEST_F(TrafficEntries, CourseDifferenceAndRankingRunThroughTheirEntries) {
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    velora::platform::set_guest_word(context.race.g_80fb14, 1);
    context.mission.g_804388[0] = 50;
    // Two probes in the request block, which every map lends.
    const std::uint32_t a = 0x7FB000, b = 0x7FB010;
    auto probe = [&](std::uint32_t at, std::uint16_t section) {
        velora::driving::Bytes::store32(t.request_block.data() + (at - 0x7F9460), 1);
        t.request_block[at - 0x7F9460 + 8] = static_cast<std::uint8_t>(section);
        t.request_block[at - 0x7F9460 + 9] = static_cast<std::uint8_t>(section >> 8);
    };
    probe(a, 30);
    probe(b, 42);
    std::int32_t diff = 0;
    ASSERT_TRUE(velora::platform::native_race_traffic_cs_diff(context, stack, a, b, diff)) << t.traffic.text;
    EXPECT_EQ(diff, -12);

    // The ranking runs natively: a car on the main road returns at once.
    context.race.work.assign(4336, 0);
    context.events.slots[8].argument = 0x7A0000;
    context.race.work[605] = 0x01;  // u16 +604 = 0x100, a ranking point
    // The car's fields the ranking would mark hold a pattern, so that a
    // mark on the main road shows.
    for (std::uint32_t i = 2900; i < 3200; ++i) context.race.work[i] = static_cast<std::uint8_t>(0xA5 ^ i);
    // The context's blocks and the player's work the traffic lends beside
    // them: the main road ranks nothing, in either.
    const velora::test_support::ContextDiff blocks(context);
    const velora::test_support::GuestDiff work(context.race.work, 0x7A0000);
    EXPECT_TRUE(velora::platform::native_race_traffic_ranking(context, 0x7A0000, stack)) << t.traffic.text;
    EXPECT_TRUE(blocks.wrote(velora::test_support::GuestWrites()));
    EXPECT_TRUE(work.wrote(velora::test_support::GuestWrites()));
    EXPECT_EQ(t.rankings, 1u);
    EXPECT_FALSE(t.traffic.latched);
}

// Off the main road on the final stage the ranking asks for the race time,
// which nothing answers yet: the refusal that latches the module.
TEST(TrafficRanking, TheRaceTimeComesFromTheManager) {
    velora::test_support::TrafficRig rig;
    std::uint8_t* car = rig.block(0x7A0000, 4336);
    car[605] = 0x01;
    car[92] = 1;
    std::uint8_t* area = rig.block(0x7D3188, 0x300);
    area[0x7D33D0 - 0x7D3188] = 1;  // the final stage is reached
    rig.block(0x5B4430, 4);  // the place scale (0: whole sections only)
    // The ranking reads on into the racers, which this rig does not map.
    EXPECT_THROW(velora::platform::traffic_control_part(*rig.race, 0x476760, 0x7A0000, 0, 0),
                 velora::platform::PcRaceUnmapped);
    EXPECT_EQ(rig.routed(0x44B7B0), 1u);
    EXPECT_EQ(rig.routed(0x4505D0), 1u);
    EXPECT_EQ(rig.context.race.manager.accessor_calls, 1u);
}

}  // namespace
