// The router's order and book: inline answers, refusals, the C runtime on
// the request heap, the UI resource range and its nested fault address.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "runtime/service_hole.h"
#include "support/synthetic_image.h"
#include "support/thrown.h"
#include "translated/network_cars/network_cars_set.h"
#include "traffic_rig.h"

namespace {

using velora::platform::PcRaceUnmapped;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::thrown;
using velora::test_support::TrafficRig;

TEST(TrafficRouter, AnInlineAnswerIsCountedOnceAndIsTheLastService) {
    TrafficRig rig;
    rig.context.events.current = 17;
    rig.context.events.slots[17].slot_number = 17;
    EXPECT_EQ(rig.call(0x440B80, {}), 17u);
    EXPECT_EQ(rig.routed(0x440B80), 1u);
    EXPECT_EQ(rig.traffic.last_service, 0x440B80u);
    EXPECT_TRUE(rig.traffic.missing.empty());
    // The race manager was not asked: its stand-in reports itself when it is.
    EXPECT_EQ(velora::driving::service_hole_count("native_race_manager_call", "native rewrite"), 0u);
}

// The race manager's services the traffic's steps ask (the countdown, the
// flags, stage keys, the leader, the route and the branch choice) are
// answered by the race manager itself: routed once, none missing.
TEST(TrafficRouter, RaceManagerServicesAnswerThroughTheManager) {
    // (0x44DC50, the stage-record walk, needs the stage records: its body's
    // own tests have them.)
    for (std::uint32_t x86 : {0x44FDF0u, 0x44FF10u, 0x450380u, 0x4503C0u, 0x450560u, 0x450680u, 0x451140u, 0x451350u}) {
        TrafficRig rig;
        // The manager's world rows read the player's car: slot 8's work.
        rig.context.events.slots[8].argument = 0x7804B0;
        rig.context.race.work.assign(4336, 0);
        rig.rebuild();
        try {
            rig.call(x86, {8, 0});
        } catch (const std::exception& e) {
            ADD_FAILURE() << std::hex << x86 << ": " << e.what();
        }
        EXPECT_EQ(rig.routed(x86), 1u) << std::hex << x86;
        EXPECT_TRUE(rig.traffic.missing.empty()) << std::hex << x86;
    }
}

TEST(TrafficRouter, WhatNobodyAnswersIsRefusedAtItsOwnAddress) {
    for (std::uint32_t variant : {0u, 4u}) {
        TrafficRig rig;
        rig.context.frontend.event.race_variant = variant;
        // In a LAN race the control part does not know the routine and the
        // LAN cars do not hold it, nor does the bulk set: the order goes on to
        // the refusal.
        EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x458830, {1}); }), "PC 458830: traffic service not ported");
        EXPECT_EQ(rig.missing(0x458830), 1u);
        EXPECT_EQ(rig.routed(0x458830), 0u);
    }
}

TEST(TrafficRouter, TheCRuntimeAllocatesInTheRequestHeap) {
    TrafficRig rig;
    // The first map made the heap; it stops short of the script path block.
    ASSERT_TRUE(rig.traffic.request_heap);
    EXPECT_EQ(rig.traffic.request_heap->size(), 0x800000u - 256u);
    const std::uint32_t p = rig.call(0x580253, {32});
    EXPECT_GE(p, 0xD000000u);
    EXPECT_LT(p, 0xD7FFF00u);
    EXPECT_EQ(rig.routed(0x580253), 1u);
    rig.memory().put32(p, 5);  // mapped and writable
}

TEST(TrafficRouter, TheUiResourceRangeEndsAt4659F0) {
    TrafficRig rig;
    rig.block(0x900000, 160);
    EXPECT_EQ(rig.call(0x465160, {}, 0x900000), 0x900000u);  // constructed in place
    EXPECT_EQ(rig.routed(0x465160), 1u);
    int none = 0;  // the handle and both frames are -1
    for (std::uint32_t o = 0; o < 160; o += 4) none += rig.memory().u32(0x900000 + o) == 0xFFFFFFFFu;
    EXPECT_EQ(none, 3);
    rig.call(0x4659F0, {}, 0x900000);
    EXPECT_EQ(rig.routed(0x4659F0), 1u);
    // The address above is no resource routine: no view is taken, the bulk
    // set does not hold it, and it is refused.
    EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4659F1, {}, 0x12345678); }),
              "PC 4659F1: traffic service not ported");
    // Inside the range the resource object must be mapped.
    EXPECT_THROW(rig.call(0x4659F0, {}, 0x12345678), PcRaceUnmapped);
}

TEST(TrafficRouter, AResourceFaultIsRefusedAtTheFaultingAddress) {
    TrafficRig rig;
    rig.block(0x900000, 160);
    EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x465500, {}, 0x900000); }),
              "PC 465500: sprite resource service");
    EXPECT_EQ(rig.missing(0x465500), 1u);
}

// The control part's stage of a LAN race, with a recording fake in place
// of the control part.
struct ControlPartFake {
    static inline std::vector<std::uint32_t> calls;
    static inline const char* error = nullptr;  // null: answers 0x77
    static std::uint32_t part(velora::platform::PcRaceContext&, std::uint32_t x86, std::uint32_t a0, std::uint32_t,
                              std::uint32_t) {
        calls.push_back(x86);
        calls.push_back(a0);
        if (error != nullptr) throw std::logic_error(error);
        return 0x77;
    }
};

// The router and the car entries ask the network-car set by one lookup:
// every routine of its table, and no address beside one.
TEST(TrafficRouter, TheLanCarSetIsAskedForItsOwnRoutinesOnly) {
    using velora::platform::network_cars_functions;
    using velora::platform::network_cars_translated;
    std::vector<std::uint32_t> held;
    for (const velora::platform::TranslatedFunction* f = network_cars_functions; f->routine != nullptr; ++f)
        held.push_back(f->x86);
    for (const std::uint32_t x86 : held) EXPECT_TRUE(network_cars_translated(x86)) << std::hex << x86;
    std::vector<std::uint32_t> others = {0, 0x4A5B91, 0x4F6E40, 0x456D60, 0x43F731, 0xFFFFFFFF};
    for (const std::uint32_t x86 : held) others.insert(others.end(), {x86 - 1, x86 + 1});
    for (const std::uint32_t x86 : others)
        if (std::find(held.begin(), held.end(), x86) == held.end()) {
            EXPECT_FALSE(network_cars_translated(x86)) << std::hex << x86;
        }
}

TEST(TrafficRouter, TheControlPartStageAnswersLanRacesOnly) {
    struct Case {
        const char* name;
        std::uint32_t variant;
        const char* error;
        std::uint32_t answer;  // 0: refused
        const char* text;      // the refusal or the propagated error
        std::size_t calls;     // words the fake recorded
        std::uint32_t routed, missing;
    };
    const Case cases[] = {
        {"answered once in a LAN race", 4, nullptr, 0x77, nullptr, 2, 1, 0},
        {"not asked outside a LAN race", 0, nullptr, 0, "PC 458830: traffic service not ported", 0, 0, 1},
        {"an unknown part goes on down the order", 4, "race traffic: unknown control part", 0,
         "PC 458830: traffic service not ported", 2, 0, 1},
        {"another error propagates as it is", 4, "race traffic: lane outside 0..11", 0,
         "race traffic: lane outside 0..11", 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlPartFake::calls.clear();
        ControlPartFake::error = c.error;
        TrafficRig rig;
        rig.context.frontend.event.race_variant = c.variant;
        rig.run.control_part = &ControlPartFake::part;
        if (c.text == nullptr) {
            EXPECT_EQ(rig.call(0x458830, {5}), c.answer);
        } else if (c.missing != 0) {
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x458830, {5}); }), c.text);
        } else {
            try {
                rig.call(0x458830, {5});
                ADD_FAILURE() << "no error";
            } catch (const TrafficUnported&) {
                ADD_FAILURE() << "turned into a refusal";
            } catch (const std::logic_error& e) {
                EXPECT_STREQ(e.what(), c.text);
            }
        }
        EXPECT_EQ(ControlPartFake::calls.size(), c.calls);
        if (c.calls != 0) {
            EXPECT_EQ(ControlPartFake::calls[0], 0x458830u);
            EXPECT_EQ(ControlPartFake::calls[1], 5u);
        }
        EXPECT_EQ(rig.routed(0x458830), c.routed);
        EXPECT_EQ(rig.missing(0x458830), c.missing);
    }
}

TEST(TrafficRouter, AnInlineAnswerNeverReachesTheControlPart) {
    ControlPartFake::calls.clear();
    ControlPartFake::error = nullptr;
    TrafficRig rig;
    rig.context.frontend.event.race_variant = 4;
    rig.run.control_part = &ControlPartFake::part;
    rig.context.events.current = 17;
    rig.context.events.slots[17].slot_number = 17;
    EXPECT_EQ(rig.call(0x440B80, {}), 17u);
    EXPECT_TRUE(ControlPartFake::calls.empty());
    EXPECT_EQ(rig.routed(0x440B80), 1u);
}

TEST(TrafficRouter, TheBookListsAddressesInAscendingOrder) {
    TrafficRig rig;
    rig.call(0x440B80, {});
    rig.call(0x417F70, {});
    rig.call(0x440B80, {});
    EXPECT_THROW(rig.call(0x401000, {}), TrafficUnported);
    const std::string s = velora::platform::native_race_traffic_status(rig.context);
    EXPECT_NE(s.find(" routed: 417F70x1 440B80x2 missing: 401000x1"), std::string::npos) << s;
}

}  // namespace

namespace {

// In a LAN race the router runs a routine of the network-car set, whose
// calls out take the set's own road: the stage course number comes from
// the stage record's word, as the set's other entries answer it.
TEST(TrafficRouter, TheLanCarSetRunsWithItsOwnCallService) {
    // The set maps its code-data range from the installed image.
    velora::test_support::SyntheticImage image;
    image.putf(0x680AE8 + 32, 3.0f);  // stage 2's offsets, game data
    image.putf(0x680AE8 + 36, -4.0f);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(image.bytes,
                                                              velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    TrafficRig rig;
    rig.context.frontend.event.race_variant = 4;
    auto& m = rig.memory();
    if (m.find(0x7D30AC, 4) == nullptr) rig.block(0x7D30A8, 8);
    m.put32(0x7D30AC, 2);
    if (m.find(0x680AE8, 4) == nullptr) {
        rig.block(0x680AE8, 64);
        m.putf(0x680AE8 + 32, 3.0f);
        m.putf(0x680AE8 + 36, -4.0f);
    }
    rig.block(0x0C000000, 16);
    m.putf(0x0C000000, 1.0f), m.putf(0x0C000004, 2.0f), m.putf(0x0C000008, 3.0f);
    rig.call(0x49F3A0, {0x0C000000, 1});
    EXPECT_EQ(m.f32(0x0C000000), 4.0f);
    EXPECT_EQ(m.f32(0x0C000004), -2.0f);
    EXPECT_EQ(m.f32(0x0C000008), 3.0f);
    EXPECT_EQ(rig.routed(0x49F3A0), 1u);
    EXPECT_TRUE(rig.traffic.missing.empty());
}

}  // namespace
