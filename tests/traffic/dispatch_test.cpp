// The control-part dispatcher as a table: every traffic address runs its
// method with the argument words in the method's own order (the outcome of
// a call through the dispatcher equals that of the method called directly
// on a fresh frame), the Thrill Chase, score and course-object addresses not
// built yet refuse as unknown parts, and one byte off any address refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "traffic/frame_fixture.h"
#include "traffic/traffic_wrappers.h"

namespace {

using velora::platform::traffic_module::T;
using velora::test_support::FrameFixture;
using u32 = std::uint32_t;

// The exact message the dispatcher throws for an address it has no entry for. The tests compare it
// whole, so rewording it in the dispatcher means changing it here too.
constexpr char kUnknown[] = "race traffic: unknown control part";
// Three different words, so that a method which depends on its arguments can show a swapped order:
// the row for 0x4739F0 passes the first, third and second, the row for 0x472FE0 leaves the second
// out.
constexpr u32 kA0 = 0x10000000, kA1 = 0x20000000, kA2 = 0x30000000;

// Reduces a call to one comparable string: a method returning 1 gives "ok 1", one that throws
// gives its message alone. The callable must return a number; an exception not derived from
// std::exception passes through.
template <class F>
std::string outcome(F&& f) {
    try {
        return "ok " + std::to_string(f());
    } catch (const std::exception& e) {
        return e.what();
    }
}

// The frame is built anew for each call, so nothing an earlier address wrote can change this
// outcome.
std::string through_dispatcher(u32 x86) {
    FrameFixture f;
    return outcome([&] { return velora::platform::traffic_control_part(f.race, x86, kA0, kA1, kA2); });
}

// The reference side: the same kind of fresh frame, but the method is called on the frame's T
// without the dispatcher.
std::string direct(const std::function<u32(T&)>& method) {
    FrameFixture f;
    return outcome([&] { return method(f.t); });
}

TEST(ControlParts, TrafficAddressesRunTheirMethodsInTheirArgumentOrders) {
    using R = std::function<u32(T&)>;
    // A method whose result is not used is followed by a comma and 0u, so its row also demands
    // that the dispatcher return 0. The bool of 0x46E4B0 becomes 1 or 0, and a negative result of
    // 0x46F990 wraps to its unsigned word.
    const std::pair<u32, R> rows[] = {
        {0x46E4B0, [](T& t) { return t.settle_46e4b0(kA0) ? 1u : 0u; }},
        {0x46E740, [](T& t) { return t.tilt_46e740(kA0), 0u; }},
        {0x46F990, [](T& t) { return static_cast<u32>(t.diff_46f990(kA0, kA1)); }},
        {0x470360, [](T& t) { return t.shadow_470360(kA0), 0u; }},
        {0x4704A0, [](T& t) { return t.car_init_4704a0(kA0), 0u; }},
        {0x470570, [](T& t) { return t.inside_470570(kA0), 0u; }},
        {0x470760, [](T& t) { return t.body_470760(kA0), 0u; }},
        {0x472450, [](T& t) { return t.traffic_472450(kA0, kA1, kA2), 0u; }},
        {0x472FE0, [](T& t) { return t.bus_472fe0(kA0, kA2), 0u; }},
        {0x4739F0, [](T& t) { return t.chase_4739f0(kA0, kA2, kA1), 0u; }},
        {0x473F30, [](T& t) { return t.recover_473f30(kA0), 0u; }},
        {0x474D30, [](T& t) { return t.trim_474d30(kA0), 0u; }},
        {0x476260, [](T& t) { return t.hit_476260(kA0, kA1), 0u; }},
        {0x4763D0, [](T& t) { return t.release_4763d0(kA0), 0u; }},
        {0x476760, [](T& t) { return t.ranking_476760(kA0), 0u; }},
        {0x477E00, [](T& t) { return t.leader_477e00(), 0u; }},
        {0x4787E0, [](T& t) { return t.spawn_4787e0(kA0, kA1), 0u; }},
        {0x478B90, [](T& t) { return t.fixed_478b90(kA0); }},
        {0x4791B0, [](T& t) { return t.pass_4791b0(), 0u; }},
        {0x479500, [](T& t) { return t.lod_479500(), 0u; }},
        {0x479580, [](T& t) { return t.gap_479580(), 0u; }},
        {0x479670, [](T& t) { return t.radius_479670(kA0), 0u; }},
        {0x47A7C0, [](T& t) { return t.racer_47a7c0(kA0, kA2), 0u; }},
        {0x47AD30, [](T& t) { return t.racer_lanes_47ad30(kA0), 0u; }},
        {0x47BC00, [](T& t) { return t.move_47bc00(kA0); }},
        {0x47CA40, [](T& t) { return t.appear_47ca40(), 0u; }},
        {0x47DC10, [](T& t) { return t.decide_47dc10(kA0, kA1, kA2), 0u; }},
        {0x47E110, [](T& t) { return t.lanes_47e110(kA0, kA1, kA2), 0u; }},
        {0x47E6C0, [](T& t) { return t.ai_47e6c0(kA0), 0u; }},
        {0x47EBA0, [](T& t) { return t.traffic_47eba0(), 0u; }},
        {0x4AD310, [](T& t) { return t.car_init_4ad310(kA0), 0u; }},
        {0x4F9450, [](T& t) { return t.collide_4f9450(), 0u; }},
        {0x504E70, [](T& t) { return t.wall_504e70(kA0), 0u; }},
    };
    // A row added or dropped must be matched here, otherwise the test stops before the loop.
    ASSERT_EQ(std::size(rows), 33u);
    for (const auto& [x86, method] : rows) {
        const std::string got = through_dispatcher(x86);
        // Reports a missing entry separately from an entry that gives a different result.
        EXPECT_NE(got, kUnknown) << std::hex << x86;
        // Equal strings mean the same return value or the same exception message.
        EXPECT_EQ(got, direct(method)) << std::hex << x86;
        // For 0x46E4B0 these are 0x46E4B1 and 0x46E4AF; matching by range or rounded address would
        // fail here. No two rows may therefore be adjacent addresses.
        EXPECT_EQ(through_dispatcher(x86 + 1), kUnknown) << std::hex << x86;
        EXPECT_EQ(through_dispatcher(x86 - 1), kUnknown) << std::hex << x86;
    }
}

// Each of the 38 Thrill Chase, score and course-object addresses runs its
// method; the address after it is unknown.
TEST(ControlParts, ThrillChaseScoreAndObjectAddresses) {
    const u32 landed[] = {0x45B2A0, 0x45B3D0, 0x45B950, 0x45BDF0, 0x45D190, 0x45E9B0, 0x45ECA0,
                          0x45FB80, 0x4603F0, 0x460AD0, 0x462CD0, 0x46ED20,
                          0x45C7E0, 0x45CCA0, 0x45D2A0, 0x45E610, 0x45E8A0, 0x45EEB0, 0x45EFB0, 0x45F180,
                          0x45F3D0, 0x45F540, 0x45F7F0, 0x4617A0, 0x461850, 0x461940, 0x462410, 0x4626E0,
                          0x464350, 0x464D20, 0x46D250, 0x46DB60, 0x4F0E40, 0x4F2660, 0x4F2860, 0x4F2B20,
                          0x4F2CD0, 0x4F2DF0};
    ASSERT_EQ(std::size(landed), 38u);
    for (u32 x86 : landed) {
        // There is no direct call to compare with here: a normal return passes, and so does an
        // exception with another message.
        EXPECT_NE(through_dispatcher(x86), kUnknown) << std::hex << x86;
        EXPECT_EQ(through_dispatcher(x86 + 1), kUnknown) << std::hex << x86;
    }
}

}  // namespace
