// The network tick with the module's set-up, its status lines, the game's
// static network objects and the screen entry points.
#include <gtest/gtest.h>

#include <string>

#include "lan_rig.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora::platform;
using lan_test::context;
using lan_test::started;
using lan_test::u32;

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(LanChild, StatusLines) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    lan_test::with_image();
    for (int i = 0; i < 61; ++i) ASSERT_TRUE(native_network_tick_454670(context()));
    EXPECT_EQ(native_network_stats().ticks, 61u);
}
TEST(LanFresh, StatusLinesOnTicks1And61) {
    const auto r = lan_test::child("LanChild.StatusLines", {"VLR_NET_DEBUG=1"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("[net] tick 1 state 0 ready 1 sent 0 received 0 session 00000000 active 0 host 0 "
                            "started 0 lan 0/0 start 0/0 flags 0 versus 0 variant 0\n"
                            "[net]   mode 0 requested 0 pending 0 event4 00 work4 00000000 00000000\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("[net] tick 61 state 0"), std::string::npos) << r.output;
    EXPECT_EQ(occurrences(r.output, "[net] tick "), 2u) << r.output;
    EXPECT_EQ(occurrences(r.output, "[net]   mode "), 2u) << r.output;
    // The start-up's race-start set-up runs natively.
    EXPECT_EQ(occurrences(r.output, "N::race_start_init_4f52e0"), 0u) << r.output;
}
TEST(LanFresh, NoStatusLinesWithoutTheSwitch) {
    const auto r = lan_test::child("LanChild.StatusLines");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.find("[net]"), std::string::npos) << r.output;
}

// An image whose shared empty string names an unmapped byte as its NUL:
// the start-up's first empty service name faults on it.
void with_broken_empty_string() {
    velora::test_support::SyntheticImage image;
    image.put32(0x7246B4, 0x10);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
}

// A set-up that fails is one fault and is not tried again: later ticks go
// straight to the tick routine.
TEST(LanChild, FailingSetUp) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    with_broken_empty_string();
    EXPECT_FALSE(native_network_tick_454670(context()));
    // The counters are the context's module's, made by that first tick.
    NativeNetworkStats& stats = native_network_stats();
    EXPECT_EQ(stats.faults, 1u);
    EXPECT_EQ(stats.last_fault, "454670: unmapped PC address 00000010");
    // The word mended on the module's map: the ticks run, and the set-up is
    // not tried again.
    lan::State& s = lan::state(context());
    s.memory.put32(0x7246B4, 0x7246B0);
    const u32 addresses = s.memory.u32(0x836100 + 32);
    EXPECT_TRUE(native_network_tick_454670(context())) << stats.last_fault;
    EXPECT_TRUE(native_network_tick_454670(context()));
    EXPECT_EQ(stats.faults, 1u);
    EXPECT_EQ(stats.ticks, 2u);
    EXPECT_EQ(s.memory.u32(0x836100 + 32), addresses);
    EXPECT_TRUE(native_network_mapped());
}
TEST(LanFresh, FailingSetUpCountsOnce) {
    const auto r = lan_test::child("LanChild.FailingSetUp", {"VLR_NET_TR=45acb0"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// The same fault on every tick is printed once; another text again.
TEST(LanChild, RepeatedFault) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    lan_test::with_image();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(native_network_tick_454670(context()));
    EXPECT_EQ(native_network_stats().faults, 8u);
    EXPECT_EQ(native_network_stats().ticks, 0u);
}
TEST(LanChild, RepeatedFaultAfterAFailedSetUp) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    with_broken_empty_string();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(native_network_tick_454670(context()));
    EXPECT_EQ(native_network_stats().faults, 8u);
    EXPECT_EQ(native_network_stats().ticks, 0u);
}
TEST(LanFresh, RepeatedFaultPrintedOnce) {
    auto r = lan_test::child("LanChild.RepeatedFault", {"VLR_NET_TR=454670", "VLR_NET_DEBUG=1"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(occurrences(r.output, "[net] 454670: "), 1u) << r.output;
    // With the set-up named as well it fails first, then the tick routine:
    // two texts, each printed once.
    r = lan_test::child("LanChild.RepeatedFaultAfterAFailedSetUp", {"VLR_NET_TR=45acb0,454670", "VLR_NET_DEBUG=1"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(occurrences(r.output, "[net] 454670: "), 2u) << r.output;
}

// The game's static network objects after the set-up, over an image that
// holds the float the 250 records start from.
TEST(LanChild, StaticObjects) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    velora::test_support::SyntheticImage image;
    image.putf(0x62806C, 1.5f);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    testing::internal::CaptureStderr();
    lan::State& s = started();
    const std::string err = testing::internal::GetCapturedStderr();
    const PcRaceMemory& m = s.memory;
    struct Row {
        u32 address;
        u32 width;
        u32 value;
    };
    const Row rows[] = {
        {0x7DBDC0, 4, 0x01010101},  {0x7DBDC0 + 144 * 24 + 20, 4, 0x01010101}, {0x7DBDC0 + 144 * 24 + 24, 4, 0},
        {0x830BEC, 4, 0x5C1BE8},    {0x830BEC + 12, 4, 0xFFFFFFFF},          {0x83612C, 4, 0x5C1C78},
        {0x83612C + 12, 4, 0xFFFFFFFF}, {0x85B364 + 12, 4, 0x3FC00000},      {0x85B364 + 44 * 249 + 8, 4, 0xFFFFFFFF},
        {0x85B364 + 44 * 249 + 12, 4, 0x3FC00000}, {0x85DED8, 4, 1},         {0x988DB4, 4, 0x627BFC},
        {0x988DC8, 4, 0x627BC8},    {0x988E78, 4, 0x627C3C},                 {0x988E8C, 4, 0x627C4C},
        {0x988EAC, 2, 41455},       {0x988EB4, 4, 0x627C58},                 {0x988ED4, 4, 0x627C6C},
        {0x988EFC, 4, 0x627D40},    {0x988F1C, 4, 0x627D50},                 {0x988F1C + 12, 4, 0xFFFFFFFF},
        {0x988F40, 4, 0x627E18},    {0x988F40 + 12, 4, 0xFFFFFFFF},          {0x988F58 + 33, 4, 0x01010101},
        {0x988F58 + 48 * 19 + 37, 4, 0x01010101}, {0x988F58 + 48 * 19 + 41, 1, 1}, {0x988F58 + 48 * 19 + 8, 4, 0},
        {0x989328, 4, 0x01010101},  {0x98932C, 4, 0x01010101},               {0x98A628, 4, 0x627EA4},
        {0x98A650, 4, 0x627EB8},    {0x98A708, 4, 0x627EE0},                 {0x98A71C, 4, 9},
        {0x98A708 + 12, 4, 0xFFFFFFFF}, {0x98AAA0, 4, 0x627EFC},             {0x98AAA0 + 12, 4, 0xFFFFFFFF},
        {0x98AAE0, 4, 0x627FCC},    {0x98AAE0 + 12, 4, 0xFFFFFFFF},          {0x98AB00, 4, 0x627FEC},
        {0x98AB00 + 20, 4, 0x627FD8}, {0x98AB00 + 88, 4, 0xFFFFFFFF},        {0x98AB70, 4, 0x628058},
        {0x98AB70 + 12, 4, 0xFFFFFFFF},
    };
    for (const Row& r : rows) {
        const u32 v = r.width == 1 ? m.u8(r.address) : r.width == 2 ? m.u16(r.address) : m.u32(r.address);
        EXPECT_EQ(v, r.value) << std::hex << r.address;
    }
    // The players and the two sessions as their constructors leave them.
    const Row built[] = {
        {0x7D6958 + 584, 2, 41455},         {0x7D6958 + 2160 * 9 + 664, 4, 0x627C48},
        {0x7D6958 + 2160 * 9 + 668, 4, 0x7D6958 + 2160 * 9 + 684}, {0x7D6958 + 2160 * 9 + 676, 4, 1304},
        {0x988DC8 + 84, 4, 0xFFFFFFFF},     {0x98A650 + 84, 4, 0xFFFFFFFF}, {0x988DC8 + 12, 4, 0},
        {0x7DD130, 4, 0},
    };
    for (const Row& r : built) {
        const u32 v = r.width == 2 ? m.u16(r.address) : m.u32(r.address);
        EXPECT_EQ(v, r.value) << std::hex << r.address;
    }
    EXPECT_EQ(err.find("N::player_433270"), std::string::npos) << err;
    EXPECT_EQ(native_network_stats().faults, 0u);
}
TEST(LanFresh, StaticObjects) {
    const auto r = lan_test::child("LanChild.StaticObjects");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

// ---- Screens

TEST(LanChild, ScreenSlotBeforeTheFirstTick) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    lan_test::with_image();
    u32 out = 7;
    EXPECT_EQ(native_network_screen_slot(context(), 0x700000, 4, out), 0u);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(native_network_screen_create(context(), 0x441690), 0u);
}
TEST(LanFresh, ScreenSlotBeforeTheFirstTick) {
    const auto r = lan_test::child("LanChild.ScreenSlotBeforeTheFirstTick");
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST(LanScreens, CreateAndSlots) {
    NativeRuntimeContext& c = context();
    lan::State& s = started();
    PcRaceMemory& m = s.memory;
    // Each screen factory makes its object in network memory, its kind word
    // set and its class table in place.
    struct Made {
        u32 factory, kind, table;
    };
    for (const Made f : {Made{0x441690, 11, 0x5C97FC}, Made{0x4416F0, 12, 0x5C9920}, Made{0x441750, 13, 0x5C9A28},
                         Made{0x441D50, 14, 0x5CD834}, Made{0x441DB0, 15, 0x5CD84C}}) {
        const u32 made = native_network_screen_create(c, f.factory);
        ASSERT_NE(made, 0u) << std::hex << f.factory << " " << native_network_stats().last_fault;
        EXPECT_EQ(m.u32(made + 8), f.kind);
        EXPECT_EQ(m.u32(made), f.table);
    }
    // A factory that nothing answers is a fault and gives 0, with nothing
    // written.
    {
        const auto diff = velora::test_support::GuestDiff::writable(m);
        EXPECT_EQ(native_network_screen_create(c, 0x401000), 0u);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
    EXPECT_EQ(native_network_stats().faults, 1u);
    // An object whose table holds two answered rows: slot 0 (delete) gets
    // the argument 1, slot 4 the object alone.
    const u32 object = s.heap->alloc(64);
    const u32 table = s.heap->alloc(32);
    m.put32(object, table);
    for (u32 i = 1; i < 16; ++i) m.put32(object + 4 * i, 0x5A5A5A00 + i);  // so a write beside the word shows
    m.put32(table + 0, 0x4F1CE0);  // stores its argument at the object, answers it
    m.put32(table + 4, 0x570AC0);  // answers the object
    u32 out = 0;
    {
        // Slot 4 writes nothing; slot 0 its argument at the object alone.
        const auto diff = velora::test_support::GuestDiff::writable(m);
        EXPECT_EQ(native_network_screen_slot(c, object, 4, out), 1u);
        EXPECT_EQ(out, object);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
    {
        const auto diff = velora::test_support::GuestDiff::writable(m);
        EXPECT_EQ(native_network_screen_slot(c, object, 0, out), 1u);
        EXPECT_EQ(out, 1u);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(object, 1)));
    }
    // Nothing runs when the object, its table or the slot's word is not
    // mapped: nothing is written.
    const u32 faults = native_network_stats().faults;
    out = 9;
    const auto refused = [&](u32 table_word, u32 slot, u32 at) {
        if (at != 0x20000000) m.put32(object, table_word);
        const auto diff = velora::test_support::GuestDiff::writable(m);
        EXPECT_EQ(native_network_screen_slot(c, at, slot, out), 0u) << std::hex << table_word;
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites())) << std::hex << table_word;
    };
    refused(0, 4, 0x20000000);
    EXPECT_EQ(out, 0u);
    refused(0x20000000, 4, object);
    refused(0xEF90000, 32, object);
    refused(0xFFFFFFFC, 8, object);
    EXPECT_EQ(native_network_stats().faults, faults);
}

}  // namespace
