// The network-car entries: which callbacks and slot kinds the car callback
// takes, the counts and skips while a fault is latched, and the LAN grid.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "race/race_core.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"

namespace {

using velora::platform::NativeRaceTraffic;
using velora::platform::NativeRuntimeContext;
using u32 = std::uint32_t;

struct Slot {
    u32 init, control, destructor;
};
constexpr Slot kTraffic{0x4704A0, 0x47E780, 0x470560}, kFirst{0x4A5F10, 0x4A60D0, 0x49A650},
    kSecond{0x4A5B90, 0x4A5C70, 0x49A650}, kDrivenAsTraffic{0x4A5F10, 0x47E780, 0x49A650},
    kOther{0x400000, 0x400010, 0x400020}, kRemote{0x4704A0, 0x4758C0, 0x470560},
    kRemoteLan{0x4A5F10, 0x475F60, 0x49A650};

struct NetworkEntries : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> owned = std::make_unique<NativeRuntimeContext>();
    NativeRuntimeContext& context = *owned;
    std::array<std::uint8_t, 64 * 16> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};

    void slot(u32 index, const Slot& s) {
        context.events.current = index;
        if (index > 409) return;
        auto& e = context.events.slots[index];
        e.init = s.init;
        e.control = s.control;
        e.destructor = s.destructor;
        e.argument = 0x900000;
    }
};

TEST_F(NetworkEntries, CallbacksBySlotKind) {
    struct Case {
        const char* name;
        u32 callback;
        Slot slot;
        u32 index;
        bool claimed;
        u32 inits, controls;
    };
    const Case cases[] = {
        {"not one of the eight", 0x4A60D1, kFirst, 20, false, 0, 0},
        {"slot index 410", 0x4A60D0, kFirst, 410, false, 0, 0},
        {"network control, first kind", 0x4A60D0, kFirst, 20, true, 0, 1},
        {"network init in a second-kind slot", 0x4A5F10, kSecond, 20, true, 1, 0},
        {"network control in a slot driven as traffic", 0x4A60D0, kDrivenAsTraffic, 20, false, 0, 0},
        {"traffic control in a slot driven as traffic", 0x47E780, kDrivenAsTraffic, 20, true, 0, 1},
        {"traffic init in a traffic slot", 0x4AD310, kTraffic, 20, true, 1, 0},
        {"traffic control in another slot", 0x47E780, kOther, 20, false, 0, 0},
        {"network control in a traffic slot", 0x4A5C70, kTraffic, 20, false, 0, 0},
        {"network init in a slot driven as traffic", 0x4A5F10, kDrivenAsTraffic, 20, true, 1, 0},
        {"remote control in its traffic slot", 0x4758C0, kRemote, 20, true, 0, 1},
        {"second remote control in its LAN car slot", 0x475F60, kRemoteLan, 20, true, 0, 1},
        {"remote control in a slot of the traffic control", 0x4758C0, kTraffic, 20, false, 0, 0},
        {"remote control in a slot of the other remote entry", 0x4758C0, kRemoteLan, 20, false, 0, 0},
        {"remote control at slot index 410", 0x4758C0, kRemote, 410, false, 0, 0},
        {"network init in another slot", 0x4A5F10, kOther, 20, false, 0, 0},
        {"second-kind control in a first-kind init's slot", 0x4A5C70, {0x4A5F10, 0x4A5C70, 0x49A650}, 20, false, 0,
         0},
        {"first-kind control in a second-kind init's slot", 0x4A60D0, {0x4A5B90, 0x4A60D0, 0x49A650}, 20, false, 0,
         0},
        {"remote control, second-kind LAN init", 0x4758C0, {0x4A5B90, 0x4758C0, 0x49A650}, 20, true, 0, 1},
        {"remote control, another init with the LAN destructor", 0x4758C0, {0x4704A0, 0x4758C0, 0x49A650}, 20, false,
         0, 0},
        {"remote control, traffic init 4AD280", 0x4758C0, {0x4AD280, 0x4758C0, 0x470560}, 20, true, 0, 1},
        {"remote control, traffic init 4AD310", 0x4758C0, {0x4AD310, 0x4758C0, 0x470560}, 20, true, 0, 1},
        {"remote control, another init", 0x4758C0, {0x400000, 0x4758C0, 0x470560}, 20, false, 0, 0},
        {"remote control, another destructor", 0x4758C0, {0x4704A0, 0x4758C0, 0x400020}, 20, false, 0, 0},
    };
    for (const Case& c : cases) {
        NativeRuntimeContext ctx;
        std::swap(ctx.events, context.events);
        slot(c.index, c.slot);
        std::swap(ctx.events, context.events);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(velora::platform::native_race_traffic_car_invoke(ctx, c.callback, stack), c.claimed) << c.name;
        ::testing::internal::GetCapturedStderr();
        const NativeRaceTraffic* t = ctx.traffic.get();
        EXPECT_EQ(t != nullptr ? t->car_inits : 0u, c.inits) << c.name;
        EXPECT_EQ(t != nullptr ? t->car_controls : 0u, c.controls) << c.name;
    }
}

TEST_F(NetworkEntries, LatchedSkips) {
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    t.traffic = {true, 0x47EC00, "x"};
    slot(20, kFirst);
    EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(context, 0x4A60D0, stack));
    EXPECT_EQ(t.skipped, 1u);
    EXPECT_EQ(t.car_controls, 1u);
    EXPECT_TRUE(velora::platform::native_race_network_grid_4a6ed0(context, stack, 0x900000));
    EXPECT_EQ(t.skipped, 2u);
    u32 result = 5;
    EXPECT_FALSE(velora::platform::native_race_network_call(context, stack, 0x456790, {}, result, 0x7DE418, nullptr));
    EXPECT_EQ(t.skipped, 2u);
    EXPECT_EQ(result, 5u);
}

// The remote car control runs through the bulk set with the router as its
// call service: the tick's values saved, the velocity history shifted, and
// the network placement hook, which runs in the set, reads the car's slot
// record in the LAN race's entries: a car marked there asks the network car
// update, which nothing answers, and that ends the car's control for the
// tick, counted missing and not latched. Latched, it is still claimed and
// skipped.
TEST_F(NetworkEntries, RemoteControlRunsUntilACalleeNobodyAnswers) {
    std::string error;
    ASSERT_TRUE(velora::test_support::ensure_default_synthetic_image(&error)) << error;
    NativeRaceTraffic& t = velora::platform::native_race_traffic(context);
    context.race.work.assign(4336, 0);
    context.events.slots[8].argument = 0x7804B0;  // the player's work, which the traffic lends
    slot(20, kRemote);
    context.events.slots[20].argument = 0x7804B0;
    const velora::driving::Bytes w(context.race.work.data(), 4336);
    // The car's slot word names record 3, which lies in the LAN race's
    // entries (0x7DE418 on), lent in a LAN race; bit 0 marks the car as
    // placed by the network.
    context.frontend.event.race_variant = 4;
    constexpr u32 kRecord = 3, kFlags = 0x7DD41C + 2140 * kRecord;
    w.put32(0, kRecord);
    context.race.car_world.car_block_7de418[kFlags - 0x7DE418] = 1;
    w.putf(20, 5.0f);
    w.putf(32, 1.5f);
    w.putf(3748, 9.0f);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(context, 0x4758C0, stack));
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(t.traffic.latched) << t.traffic.text;
    EXPECT_EQ(t.missing[0x45A5D0], 1u) << "the marked car's network update";
    EXPECT_EQ(t.missing[0x45ABC0] + t.routed[0x45ABC0], 0u) << "the hook runs in the set";
    EXPECT_EQ(t.routed[0x4755C0], 1u);
    EXPECT_EQ(t.car_controls, 1u);
    EXPECT_EQ(w.f32(364), 5.0f) << "the tick's position saved";
    EXPECT_EQ(w.f32(3748), 1.5f) << "the history's newest entry";
    EXPECT_EQ(w.f32(3752), 9.0f);
    EXPECT_EQ(w.f32(20), 5.0f) << "ended before the carry";
    EXPECT_EQ(stack.depth, 0);
    t.traffic = {true, 0x47EC00, "x"};
    EXPECT_TRUE(velora::platform::native_race_traffic_car_invoke(context, 0x4758C0, stack));
    EXPECT_EQ(t.skipped, 1u);
    EXPECT_EQ(w.f32(3752), 9.0f);
}

// Without a course world the network windows cannot be lent: the call
// latches that fault and answers false, and later calls are refused at once.
TEST_F(NetworkEntries, AFaultWhileLendingTheWindowsLatches) {
    context.frontend.event.race_variant = 4;
    u32 result = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(velora::platform::native_race_network_call(context, stack, 0x4A5C70, {0x900000}, result, 0, nullptr));
    const std::string err = ::testing::internal::GetCapturedStderr();
    const NativeRaceTraffic& t = *context.traffic;
    EXPECT_TRUE(t.traffic.latched);
    EXPECT_EQ(t.traffic.address, 0x47EC00u);
    EXPECT_NE(err.find("race traffic latched: "), std::string::npos) << err;
    EXPECT_FALSE(velora::platform::native_race_network_call(context, stack, 0x456790, {}, result, 0x7DE418, nullptr));
    EXPECT_EQ(t.skipped, 0u);
}

}  // namespace
