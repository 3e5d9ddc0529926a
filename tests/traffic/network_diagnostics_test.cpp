// What the network-car entries run inside a traffic run: the call
// filter of the network-car translations, and the two diagnostics, the
// comparison of VLR_NET_DIFF (its five ranges and its line) and the trace
// of VLR_NET_DEBUG, also through the car callback on a runtime context.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "install/exe_image.h"
#include "lan/lan_state.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"
#include "support/course_builder.h"
#include "support/netcar_lane_image.h"
#include "support/synthetic_image.h"
#include "traffic/frame_fixture.h"
#include "traffic/traffic_wrappers.h"
#include "vehicle/car_event_invoke.h"
#include "vehicle/vehicle_construction.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using velora::test_support::FrameFixture;
using u32 = std::uint32_t;

constexpr u32 kWork = 0x900000;

template <class F>
std::string outcome(F&& f) {
    try {
        return "ok " + std::to_string(f());
    } catch (const std::exception& e) {
        return e.what();
    }
}

TEST(NetworkFilter, FourAddressesAnsweredHereTheRestByTheRun) {
    FrameFixture f;
    f.block(0x7D3000, 0x1000);
    f.memory.put32(0x7D30AC, 0x1234);
    f.answer(0x4A2650, 77);
    velora::platform::PcRaceCall c;
    c.address = 0x44C2C0;
    EXPECT_EQ(velora::platform::traffic_network_filter(f.race, c), 0x1234u);
    c.address = 0x580F92;  // the C run time's printf: silenced
    c.args[0] = 0xDEAD;
    EXPECT_EQ(velora::platform::traffic_network_filter(f.race, c), 0u);
    EXPECT_TRUE(f.calls.empty());
    c.address = 0x4A2650;
    c.count = 1;
    c.args[0] = kWork;
    EXPECT_EQ(velora::platform::traffic_network_filter(f.race, c), 77u);
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(f.calls[0].args[0], kWork);
    // The settling and the wall contact run the traffic's own methods, as
    // the dispatcher runs them (here up to the first field of the unmapped
    // car work each reads, which differ).
    std::vector<std::string> outcomes;
    for (u32 x86 : {0x46E4B0u, 0x504E70u}) {
        FrameFixture by_filter, by_dispatcher;
        velora::platform::PcRaceCall call;
        call.address = x86;
        call.count = 3;
        call.args[0] = kWork;
        call.args[1] = 2;
        call.args[2] = 3;
        const std::string got =
            outcome([&] { return velora::platform::traffic_network_filter(by_filter.race, call); });
        const std::string want = outcome(
            [&] { return velora::platform::traffic_control_part(by_dispatcher.race, x86, kWork, 2, 3); });
        EXPECT_EQ(got, want) << std::hex << x86;
        EXPECT_EQ(got.find("unanswered call"), std::string::npos) << std::hex << x86 << ": " << got;
        outcomes.push_back(got);
    }
    EXPECT_NE(outcomes[0], outcomes[1]);
}

// The five ranges: the car work, the LAN car records, the history indices,
// the race entries from the first one's +100, the vehicle creation queue.
struct Ranges : FrameFixture {
    Ranges() {
        block(kWork, 4336);
        block(0x7DD000, 0x2400);  // 0x7DD140 records, 0x7DE418 table, 0x7DF334 indices
        block(0x841000, 0x1000);
        block(0x7F1000, 0x1000);
        memory.put32(0x7F1938, 77);
    }
    std::string differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        ::testing::internal::CaptureStderr();
        velora::platform::traffic_network_differences(memory, 0x4A60D0, kWork, a, b);
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST(NetworkDiff, EqualResultsPrintNothingAndTwentyDifferencesPrintTwelve) {
    Ranges f;
    const std::vector<std::uint8_t> before = velora::platform::traffic_network_snapshot(f.memory, kWork);
    EXPECT_EQ(before.size(), 4336u + 4824u + 32u + 864u + 272u);
    EXPECT_EQ(f.differences(before, before), "");
    // Bytes outside the ranges are not compared.
    f.memory.put8(0x7DE47F, 1);
    f.memory.put8(0x7DD140 + 4824, 1);
    EXPECT_EQ(velora::platform::traffic_network_snapshot(f.memory, kWork), before);
    // Twenty changed bytes: three in the queue, four in the indices, five
    // in the records and eight in the car work.
    for (u32 i = 0; i < 3; ++i) f.memory.put8(0x841AC0 + 271 - i, 0x10 + i);
    for (u32 i = 0; i < 4; ++i) f.memory.put8(0x7DF334 + 8 * i, 0x20 + i);
    for (u32 i = 0; i < 5; ++i) f.memory.put8(0x7DD140 + 1000 * i, 0x30 + i);
    for (u32 i = 0; i < 8; ++i) f.memory.put8(kWork + 500 * i + 3, 0x40 + i);
    const std::vector<std::uint8_t> after = velora::platform::traffic_network_snapshot(f.memory, kWork);
    std::string want = "[netdiff] 4A60D0 frame 77:";
    char item[32];
    for (u32 i = 0; i < 8; ++i) {
        std::snprintf(item, sizeof item, " %08X:00/%02X", kWork + 500 * i + 3, 0x40 + i);
        want += item;
    }
    for (u32 i = 0; i < 4; ++i) {
        std::snprintf(item, sizeof item, " %08X:00/%02X", 0x7DD140 + 1000 * i, 0x30 + i);
        want += item;
    }
    EXPECT_EQ(f.differences(before, after), want + "\n");
    // The write-back puts every range as it was.
    velora::platform::traffic_network_restore(f.memory, kWork, before);
    EXPECT_EQ(velora::platform::traffic_network_snapshot(f.memory, kWork), before);
    EXPECT_EQ(f.memory.u8(0x841AC0 + 271), 0u);
}

TEST(NetworkTrace, TwoLinesAfterTheCallback) {
    Ranges f;
    f.block(0x7EE000, 0x3000);
    const u32 slot = 1;
    f.memory.put32(kWork + 0x1054, slot);
    f.memory.put32(0x7DF334 + 4 * slot, 9);
    for (u32 k = 0; k < 6; ++k)
        f.memory.put32(0x7EE2AC + 2304 * slot + 144 * k, static_cast<u32>(-static_cast<std::int32_t>(k)) + 40);
    f.memory.put32(0x7DD140 + 780 * slot, 0xABCDEF01);
    f.putv(kWork + 0x14, 1.5f, -2.25f, 3.0f);
    f.memory.putf(kWork + 0x1C4, 0.125f);
    ::testing::internal::CaptureStderr();
    velora::platform::traffic_network_trace(f.memory, 0x4A60D0, kWork);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "[netcar] clock 77 index 9 hist 40 39 38 37 36 35 | 7DD140 ABCDEF01\n"
              "[netcar] 4A60D0 work 00900000 slot 1 pos 1.50 -2.25 3.00 speed 0.125\n");
}

// Calls skipped while a fault is latched count toward the trace's period
// but print nothing.
TEST(NetworkTrace, SkippedCallsCountButPrintNothing) {
    auto context = std::make_unique<velora::platform::NativeRuntimeContext>();
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    auto& slot = context->events.slots[20];
    slot.init = 0x4A5F10;
    slot.control = 0x4A60D0;
    slot.destructor = 0x49A650;
    slot.argument = kWork;
    context->events.current = 20;
    velora::platform::NativeRaceTraffic& t = velora::platform::native_race_traffic(*context);
    t.traffic = {true, 0x47EC00, "x"};
    setenv("VLR_NET_DEBUG", "1", 1);
    ::testing::internal::CaptureStderr();
    for (int i = 0; i < 61; ++i) velora::platform::native_race_traffic_car_invoke(*context, 0x4A60D0, stack);
    const std::string err = ::testing::internal::GetCapturedStderr();
    unsetenv("VLR_NET_DEBUG");
    EXPECT_EQ(err, "");
    EXPECT_EQ(t.car_controls, 61u);
    EXPECT_EQ(t.skipped, 61u);
}

// A first-kind network car on a fresh context with a one-lane course and
// the LAN windows: its control runs clean from an empty history.
std::unique_ptr<velora::platform::NativeRuntimeContext> lan_car_context() {
    std::string error;
    auto context = std::make_unique<velora::platform::NativeRuntimeContext>();
    context->events.slots[8].argument = 0x7804B0;
    context->race.work.assign(4336, 0);
    auto& slot = context->events.slots[20];
    slot.init = 0x4A5F10;
    slot.control = 0x4A60D0;
    slot.destructor = 0x49A650;
    slot.argument = 0x7804B0;
    context->events.current = 20;
    context->frontend.event.race_variant = 4;
    velora::test_support::CourseLanePlan plan;
    plan.runs.resize(3);
    const velora::test_support::BuiltCourseLane lane = velora::test_support::build_course_lane(plan);
    velora::platform::CourseWorldRuntime& world = context->game_mode.world;
    EXPECT_TRUE(world.admit_lane(0, lane.block.data(), lane.block.size(),
                                 velora::platform::CourseWorldSourceIdentity{}, &error))
        << error;
    std::array<float, 16> identity{};
    for (int i = 0; i < 4; ++i) identity[5 * i] = 1.0f;
    EXPECT_TRUE(world.set_transform(0, identity, &error)) << error;
    EXPECT_TRUE(world.set_transform(1, identity, &error)) << error;
    // The lane matrices the bulk set's road height loads, as the course's
    // load leaves them: the world's transforms.
    std::memcpy(context->game_mode.course.identity_a, identity.data(), 64);
    std::memcpy(context->game_mode.course.placement, identity.data(), 64);
    const std::uint32_t self = 0x7D2DE0;  // the road table word: a mapped zero word
    std::memcpy(context->game_mode.course.second_copy + 0x14, &self, 4);
    velora::platform::lan::map_state(*context, velora::platform::lan::state(*context));
    velora::platform::lan::state(*context).memory.putf(0x7DD148, 100.0f);  // slot 0's x track: off the course
    return context;
}

// Through the car callback: the trace follows the 1st and the 61st control
// call and no other, each after a clean run of the car's control.
TEST(NetworkTrace, PrintsAtControlCounts1And61ThroughTheCarCallback) {
    std::string error;
    if (!velora::platform::exe_image_loaded()) {
        ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    }
    std::shared_ptr<velora::platform::NativeRaceTraffic> traffic;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    setenv("VLR_NET_DEBUG", "1", 1);
    std::vector<int> printed;
    for (int call = 1; call <= 61; ++call) {
        // A fresh context each call, the traffic state (and its counts) kept.
        auto context = lan_car_context();
        if (traffic) context->traffic = traffic;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(*context, 0x4A60D0, stack));
        const std::string err = ::testing::internal::GetCapturedStderr();
        traffic = context->traffic;
        if (err.find("[netcar] clock ") != std::string::npos) {
            printed.push_back(call);
            EXPECT_NE(err.find("\n[netcar] 4A60D0 work 007804B0 slot 0 pos "), std::string::npos) << err;
        }
        ASSERT_FALSE(traffic->traffic.latched) << call << ": " << traffic->traffic.text;
    }
    unsetenv("VLR_NET_DEBUG");
    EXPECT_EQ(printed, (std::vector<int>{1, 61}));
    EXPECT_EQ(traffic->car_controls, 61u);
    EXPECT_EQ(traffic->skipped, 0u);
}

// A LAN car over the standard course lane, its player's motion channels
// carrying it at a steady rate from the LAN clock 100 beside the road (the
// context maps no model shape, which settling a placed car reads).
std::unique_ptr<velora::platform::NativeRuntimeContext> lane_car_context(u32 init, u32 control, float x = 100.0f) {
    auto context = std::make_unique<velora::platform::NativeRuntimeContext>();
    context->events.slots[8].argument = 0x7804B0;
    context->race.work.assign(4336, 0);
    auto& slot = context->events.slots[20];
    slot.init = init;
    slot.control = control;
    slot.destructor = 0x49A650;
    slot.argument = 0x7804B0;
    context->events.current = 20;
    context->frontend.event.race_variant = 4;
    velora::test_support::netcar_lane::admit_course_lane(*context);
    velora::platform::lan::map_state(*context, velora::platform::lan::state(*context));
    velora::platform::PcRaceMemory& m = velora::platform::lan::state(*context).memory;
    // x channel: 100.0, still; z channel: from -1.0 at -0.02 a frame.
    m.put32(0x7DD140, 1), m.put32(0x7DD144, 100), m.putf(0x7DD148, x);
    m.put32(0x7DD244, 1), m.put32(0x7DD248, 100), m.putf(0x7DD24C, -1.0f), m.putf(0x7DD250, -0.02f);
    // Its history: one state at clock 99 beside the road, which every
    // restart of the channels takes up again.
    for (u32 r = 0; r < 64; ++r) m.put32(0x7EE240 + 36 * r, 0x7FFF);
    m.put32(0x7EE240 + 36 * 3, 99);
    m.putf(0x7EE240 + 36 * 3 + 4, x);
    m.putf(0x7EE240 + 36 * 3 + 8, -1.0f);
    m.putf(0x7EE240 + 36 * 3 + 16, -0.02f);
    velora::platform::set_guest_word(context->race.g_7f1938, 100);
    return context;
}

velora::driving::Bytes car(velora::platform::NativeRuntimeContext& context) {
    return velora::driving::Bytes(context.race.work.data(), context.race.work.size());
}

// One control of a second-kind car at the LAN clock 101 + `frame`, what it
// prints kept in `err`: claimed, and nothing latched.
void second_kind_control(velora::platform::NativeRuntimeContext& context, velora::driving::PcMatrixStack& stack,
                         u32 frame, std::string& err) {
    velora::platform::set_guest_word(context.race.g_7f1938, 101 + frame);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(context, 0x4A60D0, stack));
    err += ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(context.traffic->traffic.latched) << frame << ": " << context.traffic->traffic.text;
}

// With VLR_NET_DIFF each control of a second-kind car runs in the set and in
// the traffic's rewrite on the same bytes: over 600 frames on the course
// lane no line is printed and nothing latches. A first-kind car has no
// rewrite: its line is printed and the translation's bytes stay.
TEST(NetworkDiff, LanCarsOverSixHundredFramesOfTheCourseLane) {
    std::string error;
    if (!velora::platform::exe_image_loaded()) {
        ASSERT_TRUE(velora::test_support::install_default_synthetic_image(&error)) << error;
    }
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    setenv("VLR_NET_DIFF", "1", 1);
    {
        auto context = lane_car_context(0x4A5F10, 0x4A60D0);
        u32 snapped = 0;
        std::string err;
        for (u32 frame = 0; frame < 600; ++frame) {
            ASSERT_NO_FATAL_FAILURE(second_kind_control(*context, stack, frame, err));
            snapped += car(*context).u32(8) & 1;
        }
        EXPECT_EQ(err.find("[netdiff]"), std::string::npos) << err.substr(0, 400);
        EXPECT_EQ(context->traffic->car_controls, 600u);
        EXPECT_EQ(snapped, 600u);
        EXPECT_EQ(car(*context).f32(20), 100.0f);
        EXPECT_LT(car(*context).f32(28), -5.0f);  // carried along the channel
        EXPECT_EQ(stack.depth, 0);
    }
    {
        auto context = lane_car_context(0x4A5B90, 0x4A5C70);
        velora::platform::PcRaceMemory& m = velora::platform::lan::state(*context).memory;
        m.put32(0x78026C, 18);  // no state to copy: the rest of the control runs
        car(*context).putf(20, 2.5f);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(*context, 0x4A5C70, stack));
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(context->traffic->traffic.latched) << context->traffic->traffic.text;
        EXPECT_NE(err.find("[netdiff] 4A5C70 frame "), std::string::npos) << err;
        // The previous position copied by the translation is kept.
        EXPECT_EQ(car(*context).f32(364), 2.5f);
    }
    unsetenv("VLR_NET_DIFF");
}

// A second-kind car's start on the course lane: the image installed with
// what a LAN car's start and settling read (`installed`, else `error`),
// the driving data loaded and one request in the creation queue.
struct SecondKindStart {
    std::string error;
    bool installed = velora::test_support::netcar_lane::install_lan_car_image(&error);
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    velora::platform::DrivingDataPack pack = velora::test_support::netcar_lane::well_formed_pack();

    // The car, its x channel at `x`.
    std::unique_ptr<velora::platform::NativeRuntimeContext> car_context(float x = 100.0f) {
        auto context = lane_car_context(0x4A5F10, 0x4A60D0, x);
        context->game_mode.driving_data = &pack;
        velora::platform::VehicleCreationQueue& queue = velora::platform::native_vehicle_creation_queue(*context);
        queue.next_request = 0;
        queue.request_count = 1;
        return context;
    }
};

// The second kind's start, through the set and through the traffic's
// rewrite on the same bytes (VLR_NET_DIFF restores the five ranges between
// the two and prints what differs): one request in the creation queue, the
// driving data loaded, in a LAN race (variant 4: the grid through 0x4963B0
// and the course placement) with 4 or 6 players, the car's player slot, its
// grid place and the course set (0 and 2 mirror the grid). Not on one
// state: variants other than 4, whose parameter choice the set reads from
// the variant word at 0x8514A0, which the traffic lends no car callback
// (the set's read latches; a LAN car only starts in variant 4).
TEST(NetworkDiff, TheSecondKindsStartBesideTheTrafficRewrite) {
    SecondKindStart start;
    ASSERT_TRUE(start.installed) << start.error;
    velora::driving::PcMatrixStack& stack = start.stack;
    struct Case {
        const char* name;
        u32 players, course_set, slot, grid;
        // Placed on the lane (grid places 0 and 1, at z -20 and -22 over
        // its runs 4 and 5): the run word found; the others start beyond
        // the lane's end, off the road.
        bool on_lane = false;
    };
    const Case cases[] = {
        {"4 players, slot 0, grid 0", 4, 1, 0, 0, true}, {"4 players, slot 3, grid 2", 4, 1, 3, 2},
        {"6 players, slot 5, grid 4", 6, 3, 5, 4},       {"mirrored: course set 0", 4, 0, 1, 1, true},
        {"mirrored: course set 2", 6, 2, 2, 3},
    };
    setenv("VLR_NET_DIFF", "1", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto context = start.car_context();
        context->frontend.event.race_variant = 4;
        context->race.car_world.car_block_7de418[0] = static_cast<std::uint8_t>(c.players);
        velora::platform::PcRaceMemory& m = velora::platform::lan::state(*context).memory;
        velora::platform::set_guest_word(context->network.g_78024c, c.course_set);
        car(*context).put32(0x1054, c.slot);
        m.put32(0x7DE41C + 108 * c.slot + 92, c.grid);
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(*context, 0x4A5F10, stack));
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(context->traffic->traffic.latched) << context->traffic->traffic.text;
        EXPECT_EQ(err.find("[netdiff]"), std::string::npos) << err.substr(0, 600);
        if (c.on_lane) {
            EXPECT_EQ(car(*context).u16(100), 4 + c.grid) << "the run under the grid place";
        }
        EXPECT_EQ(context->traffic->car_inits, 1u);
        EXPECT_EQ(car(*context).u32(0x1054), c.slot);
        EXPECT_EQ(car(*context).f32(376), 0.0f);
        const u32 track = 0x7DD140 + 780 * c.slot;
        EXPECT_EQ(m.f32(track + 8), car(*context).f32(20));
        EXPECT_EQ(m.f32(track + 260 + 8), car(*context).f32(28));
        EXPECT_EQ(stack.depth, 0);
    }
    unsetenv("VLR_NET_DIFF");
}

// The addresses of one "[netdiff]" line, each with the translation's and
// the rewrite's byte.
struct DiffByte {
    u32 at, translated, native;
};
std::vector<DiffByte> diff_bytes(const std::string& line) {
    std::vector<DiffByte> out;
    for (std::size_t p = line.find(':'); (p = line.find(' ', p + 1)) != std::string::npos;) {
        DiffByte b{};
        if (std::sscanf(line.c_str() + p, " %8x:%2x/%2x", &b.at, &b.translated, &b.native) == 3) out.push_back(b);
    }
    return out;
}

// The second kind started and controlled on the course lane itself, its
// x channel on the road's middle: with model 0's shape in the image each
// frame the car is placed on the road and settled (its height the road's,
// its pitch the slope's). The set and the traffic's rewrite leave the same
// bytes at the start and at every one of 600 controls, but for the route
// progress the step publishes: the set rounds each of its x87 steps to
// single precision, the rewrite's route progress (the one native body of
// 0x457480) keeps the last distance, the quotient and the sum in double, so
// where the two roundings part the progress differs in its last place and
// nothing else does.
TEST(NetworkDiff, ASecondKindCarSettledOnTheCourseLaneForSixHundredFrames) {
    SecondKindStart start;
    ASSERT_TRUE(start.installed) << start.error;
    velora::driving::PcMatrixStack& stack = start.stack;
    auto context = start.car_context(0.0f);
    velora::platform::PcRaceMemory& m = velora::platform::lan::state(*context).memory;
    setenv("VLR_NET_DIFF", "1", 1);
    std::string err;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(*context, 0x4A5F10, stack));
    err += ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(context->traffic->traffic.latched) << context->traffic->traffic.text;
    u32 placed = 0, snapped = 0, pitched = 0;
    float lowest = 0.0f, highest = 0.0f;
    for (u32 frame = 0; frame < 600; ++frame) {
        ASSERT_NO_FATAL_FAILURE(second_kind_control(*context, stack, frame, err));
        if ((car(*context).u32(8) & 1) == 0) {
            ++placed;
            const float y = car(*context).f32(24);
            lowest = std::min(lowest, y), highest = std::max(highest, y);
            pitched += car(*context).u16(44) != 0;
        } else {
            ++snapped;
        }
    }
    unsetenv("VLR_NET_DIFF");
    EXPECT_EQ(err.find("[netdiff] 4A5F10"), std::string::npos) << err.substr(0, 1200);
    u32 parted = 0;
    for (std::size_t at = 0; (at = err.find("[netdiff] 4A60D0 frame ", at)) != std::string::npos; ++at) {
        const std::string line = err.substr(at, err.find('\n', at) - at);
        const std::vector<DiffByte> bytes = diff_bytes(line);
        ASSERT_FALSE(bytes.empty()) << line;
        ++parted;
        for (const DiffByte& b : bytes) EXPECT_EQ(b.at & ~3u, 0x7DE480u) << "only the route progress: " << line;
        // One unit in the last place: the low bytes one apart.
        EXPECT_EQ(bytes[0].at, 0x7DE480u) << line;
        EXPECT_TRUE(((bytes[0].translated - bytes[0].native) & 0xFF) == 1 ||
                    ((bytes[0].native - bytes[0].translated) & 0xFF) == 1)
            << line;
    }
    EXPECT_GT(parted, 0u);
    EXPECT_LT(parted, 100u);
    EXPECT_EQ(context->traffic->car_controls, 600u);
    EXPECT_GT(placed, 100u) << snapped;
    EXPECT_GT(pitched, 0u);
    EXPECT_GT(highest - lowest, 0.1f);
    EXPECT_GT(m.f32(0x7DE480), 0.0f);
    EXPECT_EQ(stack.depth, 0);
}

// The route step's limit table (the traffic's own, CorrectionsAreApplied-
// WholeOrCutToTheirLimit) run against the set: for each row's blend
// factors and margins in the image, a second-kind car on the course lane is
// put off its target by the row's error and controlled once, in the set and
// in the traffic's rewrite on the same bytes. Every row moves the car
// toward its target, a long error by less than the error, and the set
// leaves the rewrite's bytes but for the published route progress (ruled:
// its rounding).
TEST(NetworkDiff, TheRouteStepsLimitTableInTheSetAndTheRewrite) {
    SecondKindStart start;
    ASSERT_TRUE(start.installed) << start.error;
    struct Case {
        const char* name;
        float dx, dz;
        float along, least, across, least_across;  // 0x62813C, 0x6280EC, 0x6280E8, 0x6281C0
        bool long_error;
    };
    const Case cases[] = {
        {"short", 0.5f, 1.5f, 0.25f, 1.0f, 0.5f, 1.0f, false},
        {"long along: the grown limit", 0.0f, 9.0f, 0.25f, 1.0f, 0.5f, 1.0f, true},
        {"long along: the least above the speed", 0.0f, 9.0f, 0.0625f, 1.0f, 0.5f, 1.0f, true},
        {"long backward along", 0.0f, -9.0f, 0.25f, 1.0f, 0.5f, 1.0f, true},
        {"long across: the grown limit", 6.0f, 0.0f, 0.25f, 1.0f, 0.5f, 1.0f, true},
        {"long across: the least", -6.0f, 0.0f, 0.25f, 1.0f, 0.0625f, 1.0f, true},
    };
    setenv("VLR_NET_DIFF", "1", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velora::test_support::SyntheticImage image;
        velora::test_support::netcar_lane::put_lan_car_words(image);
        image.putf(0x62813C, c.along);
        image.putf(0x6280EC, c.least);
        image.putf(0x6280E8, c.across);
        image.putf(0x6281C0, c.least_across);
        std::string error;
        ASSERT_TRUE(velora::test_support::netcar_lane::install_image(image, &error)) << error;
        auto context = start.car_context(0.0f);
        // The z channel and the state it restarts from 12 down the lane,
        // so that an error either way along it stays on the road.
        velora::platform::PcRaceMemory& m = velora::platform::lan::state(*context).memory;
        m.putf(0x7DD24C, -12.0f);
        m.putf(0x7EE240 + 36 * 3 + 8, -12.0f);
        std::string err;
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(*context, 0x4A5F10, start.stack));
        err += ::testing::internal::GetCapturedStderr();
        ASSERT_NO_FATAL_FAILURE(second_kind_control(*context, start.stack, 0, err));
        // Off the target of the next control (the channels' place at the
        // clock 102: x 0, z -12.04) by the row's error.
        const float x = -c.dx, z = -12.04f - c.dz;
        car(*context).putf(20, x);
        car(*context).putf(28, z);
        err.clear();
        ASSERT_NO_FATAL_FAILURE(second_kind_control(*context, start.stack, 1, err));
        for (std::size_t at = 0; (at = err.find("[netdiff] ", at)) != std::string::npos; ++at) {
            const std::string line = err.substr(at, err.find('\n', at) - at);
            const std::vector<DiffByte> bytes = diff_bytes(line);
            EXPECT_FALSE(bytes.empty()) << line;
            for (const DiffByte& b : bytes) EXPECT_EQ(b.at & ~3u, 0x7DE480u) << "only the route progress: " << line;
        }
        EXPECT_EQ(car(*context).u32(8) & 1, 0u) << "placed on the course, not snapped";
        const float mx = car(*context).f32(20) - x, mz = car(*context).f32(28) - z;
        EXPECT_GT(mx * c.dx + mz * c.dz, 0.0f) << "toward the target: " << mx << ", " << mz;
        if (c.long_error) {
            EXPECT_LT(std::sqrt(mx * mx + mz * mz), std::sqrt(c.dx * c.dx + c.dz * c.dz) - 0.5f) << mx << ", " << mz;
        }
        EXPECT_FALSE(context->traffic->traffic.latched) << context->traffic->traffic.text;
        EXPECT_EQ(start.stack.depth, 0);
    }
    unsetenv("VLR_NET_DIFF");
    std::string error;
    EXPECT_TRUE(velora::test_support::netcar_lane::install_lan_car_image(&error)) << error;
}

// A second-kind car far beside the course lane whose channels predict a
// place on it: the first placement holds, the limited step toward it leaves
// the car off the road, and the moved car cannot be placed. Both bodies give
// the guest printf their diagnostic line (the set's through the call filter,
// the rewrite's through the run's guest C runtime), snap the car onto its
// channels and leave the same bytes; nothing latches.
TEST(NetworkDiff, AMovedCarThatCannotBePlacedIsSnappedWithoutALatch) {
    SecondKindStart start;
    ASSERT_TRUE(start.installed) << start.error;
    auto context = start.car_context(0.0f);
    setenv("VLR_NET_DIFF", "1", 1);
    std::string err;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(*context, 0x4A5F10, start.stack));
    err += ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(context->traffic->traffic.latched) << context->traffic->traffic.text;
    ASSERT_NO_FATAL_FAILURE(second_kind_control(*context, start.stack, 0, err));
    ASSERT_EQ(car(*context).u32(8) & 1, 0u) << "on the road before";
    car(*context).putf(20, 300.0f);
    for (u32 i = 0; i < 12; i += 4) car(*context).putf(32 + i, 0.0f);
    err.clear();
    ASSERT_NO_FATAL_FAILURE(second_kind_control(*context, start.stack, 1, err));
    unsetenv("VLR_NET_DIFF");
    EXPECT_EQ(err.find("[netdiff]"), std::string::npos) << err.substr(0, 600);
    EXPECT_EQ(car(*context).u32(8) & 1, 1u) << "snapped";
    EXPECT_EQ(car(*context).f32(20), 0.0f) << "onto the x channel";
    EXPECT_EQ(start.stack.depth, 0);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
