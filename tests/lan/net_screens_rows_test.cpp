// The network module's rows beside the network screens' translations: the
// event pause and resume through the frontend's pause words, the suspend and
// the two pause setters, the screens whose operations are not all there yet,
// and the ready marks of a room over a peer's mark values.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "lan_rig.h"
#include "runtime/service_hole.h"
#include "translated/network/network_set.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;

u32 external(u32 address, std::initializer_list<u32> args, u32 eax = 0) {
    PcRaceCall c;
    c.address = address;
    c.eax = eax;
    c.count = static_cast<u32>(args.size());
    u32 i = 0;
    for (u32 a : args) c.args[i++] = a;
    return lan::network_external(context(), lan::state(context()), c);
}

TEST(LanScreensRows, PauseAndResumeSetAndClearTheFrontendsPauseWords) {
    NativeRuntimeContext& c = context();
    started();
    std::uint8_t flag = 0;
    std::uint8_t* const kept = c.frontend.event.pause_flag;
    c.frontend.event.pause_flag = &flag;
    c.events.slots[5].pausable = 1;
    EXPECT_EQ(external(0x440930, {}), 1u);
    EXPECT_EQ(external(0x440930, {}), 2u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(c.frontend.service.sprite_pause, 1u);
    EXPECT_EQ(c.frontend.service.second_pause, 1u);
    EXPECT_NE(c.events.slots[5].flags & 0x08, 0);
    EXPECT_EQ(c.events.slots[6].flags & 0x08, 0);  // pause class 0 keeps running
    EXPECT_EQ(external(0x4409C0, {}), 1u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(external(0x4409C0, {}), 410u);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(c.frontend.service.sprite_pause, 0u);
    EXPECT_EQ(c.frontend.service.second_pause, 0u);
    EXPECT_EQ(c.events.slots[5].flags & 0x08, 0);
    // The setters on their own: the flag in AL with the rest of EAX kept.
    EXPECT_EQ(external(0x43F9D0, {0x101}, 0xABCDEF00), 0xABCDEF01u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(external(0x449040, {7}), 7u);
    EXPECT_EQ(c.frontend.service.second_pause, 7u);
    c.frontend.event.pause_flag = kept;
}

TEST(LanScreensRows, SuspendMarksARunOfSlots) {
    NativeRuntimeContext& c = context();
    started();
    EXPECT_EQ(external(0x440A10, {5, 0}), 5u);
    EXPECT_EQ(external(0x440A10, {5, 3}), 8u);
    for (u32 i = 4; i < 9; ++i) EXPECT_EQ((c.events.slots[i].flags & 0x10) != 0, i >= 5 && i < 8) << i;
}

TEST(LanScreensRows, AScreenWithoutItsOperationsOpensNothingAndSpendsNoFault) {
    NativeRuntimeContext& c = context();
    started();
    const u32 faults = native_network_stats().faults;
    const std::uint64_t holes = velora::driving::service_hole_count("native_network_screen_create", "screen operations");
    // Kind 70 (an error notice's dialog), asked twice.
    EXPECT_EQ(native_network_screen_create(c, 0x4427D0), 0u);
    EXPECT_EQ(native_network_screen_create(c, 0x4427D0), 0u);
    EXPECT_EQ(native_network_stats().faults, faults);
    EXPECT_EQ(velora::driving::service_hole_count("native_network_screen_create", "screen operations"), holes + 2);
    // Kinds whose operations the rows answer still open.
    EXPECT_NE(native_network_screen_create(c, 0x441690), 0u) << native_network_stats().last_fault;
}

TEST(LanScreensRows, ReadyMarksOverAPeersMarkValues) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    (void)c;
    const u32 session = s.heap->alloc(64), p0 = s.heap->alloc(2160), p1 = s.heap->alloc(2160);
    m.put32(0x7D68AC, session);
    m.put32(session + 20, 2);
    m.put32(session + 24, p0);
    m.put32(session + 28, p1);
    for (const u32 p : {p0, p1}) m.put32(p + 8, 3), m.put8(p + 0x85C, 1), m.put32(p + 0x868, 0);
    m.put32(p0 + 0x860, std::bit_cast<u32>(std::numeric_limits<float>::quiet_NaN()));
    m.put32(p1 + 0x860, std::bit_cast<u32>(3.0e38f));
    u32 out = 0;
    ASSERT_EQ(native_network_invoke(c, 0x4465E0, 0, std::array<u32, 3>{4, 5, 2}.data(), 3, out), 1u)
        << native_network_stats().last_fault;
    EXPECT_EQ(out, session);
}

}  // namespace
