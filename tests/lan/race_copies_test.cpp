// Two copies race over the one-host virtual LAN, each in its own process
// with a deadline: the guest joins (records 10 to 13), the host messages
// reach it, the host begins a new race that both arm and start on, 300 race
// steps exchange race states, the guest's record 29 marks its entry
// finished on the host, and the guest, gone silent, is removed by the host
// after 240 racing ticks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "race_copies_rig.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/frontend_event.h"
#include "runtime/service_hole.h"

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::LanPeer;

TEST(LanChild, RaceHost) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(true);
    // The guest joins and is accepted (its state block moves it to 2).
    ASSERT_TRUE(c.until(15.0, [&] {
        return c.m.u32(c.session + 20) == 2 && c.m.u32(player_at_index(c, 1) + 8) == 2;
    })) << "no join";
    const u32 guest = player_at_index(c, 1);
    EXPECT_NE(c.m.u16(guest), 0u);
    c.until(1.0, [] { return false; });
    // A new race: the start packet goes out, the host begins it and arms.
    ASSERT_TRUE(invoke(0x4F50D0, 0).first);
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(5.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    EXPECT_EQ(c.m.u32(kBlock), 2u);
    c.arm();
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    c.m.put32(0x78026C, 16);
    // The host's own race record takes a value: its slot's total follows.
    const u32 own = c.m.u32(c.session + 88);
    u32 record = 0;
    for (u32 j = 0; j < c.m.u32(c.session + 96) && j < 6 && record == 0; ++j)
        if ((c.m.u16(0x7D68E0 + 20 * j + 2) & 0xFFFC) == c.m.u16(own)) record = 0x7D68E0 + 20 * j;
    ASSERT_NE(record, 0u) << "no race record of the host's own";
    const u32 slot = own + 32 + 136 * (c.m.u16(record) & 3);
    c.m.put32(record + 4, 52);
    ASSERT_TRUE(c.until(5.0, [&] { return c.m.i32(slot + 52) == 52; })) << "the slot's total is " << c.m.i32(slot + 52);
    EXPECT_EQ(c.m.u8(record + 12), 1);
    // Racing until the guest's result arrives.
    const u32 entry = entry_at(c.m.u32(entry_at(0) + 4) == c.m.u16(guest) ? 0 : 1);
    ASSERT_TRUE(c.until(20.0, [&] { return c.m.u8(entry + 88) == 1; })) << "no result " << c.dump();
    EXPECT_EQ(c.m.u32(entry + 60), 5555u);
    EXPECT_EQ(c.m.u32(entry + 64), 1234u);
    EXPECT_GT(c.m.u32(entry + 36), 200u);  // its clock followed its race states
    // Ranked: a record-29 finisher ahead of the host's own entry, which
    // still races (-1).
    const u32 index = entry == entry_at(0) ? 0 : 1;
    EXPECT_EQ(invoke(0x45A0B0, 0, {index}).second, 0u);
    EXPECT_EQ(invoke(0x45A0B0, 0, {1 - index}).second, 0xFFFFFFFFu);
    // The guest falls silent: removed after 240 racing ticks.
    u32 ticks = 0;
    ASSERT_TRUE(c.until(20.0, [&] {
        ++ticks;
        return c.m.u32(c.session + 20) == 1;
    }));
    EXPECT_GE(ticks, 200u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanChild, RaceGuest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(false);
    // Records 10 to 13: welcomed with an id, accepted into state 2.
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kOwn + 8) == 2 && c.m.u8(c.session + 6) == 1; })) << "no accept";
    EXPECT_NE(c.m.u16(kOwn), 0u);
    EXPECT_EQ(c.m.u16(kSecond), 4u);
    // The host messages reach it: the setup and the player list are taken.
    ASSERT_TRUE(c.until(10.0, [&] {
        return c.m.u32(c.session + 104 + 4) != 0 && c.m.u32(c.session + 104 + 8) != 0 && c.m.u8(c.session + 132) == 0;
    })) << "no host messages";
    // The guest room asks for the start packet; the race begins, then it arms.
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    EXPECT_EQ(c.m.u32(kRaceNumber), 1u);
    EXPECT_EQ(c.m.u32(kBlock), 2u);
    c.arm();
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u8(0x850B04) != 0; })) << "no start, state " << c.m.u32(kStartState);
    c.m.put32(0x78026C, 16);
    const u32 first = c.m.u32(kRaceFrame);
    u32 steps = 0;
    ASSERT_TRUE(c.until(15.0, [&] { return ++steps >= 300; }));
    EXPECT_GE(c.m.u32(kRaceFrame), first + 300);
    // The host's entry followed its race states.
    const u32 host_entry = entry_at(c.m.u32(entry_at(0) + 4) == 4 ? 0 : 1);
    EXPECT_GT(c.m.u32(host_entry + 36), first + 200) << c.dump();
    ASSERT_TRUE(invoke(0x4F5F00, 0, {1234, 0, 5555}).first);
    c.until(1.0, [] { return false; });
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    // The sign-on tick the guest's update runs when its frame answers 0 is
    // the translation: its counter (sign-on object +92) stays within its
    // wrap, and no stand-in answers it.
    u32 frames = 0;
    c.until(2.0, [&] {
        EXPECT_LE(c.m.u32(0x98AB00 + 92), 60u);
        return ++frames >= 70;
    });
    EXPECT_EQ(velora::driving::service_hole_count("F_438510", "network-set translation"), 0u);
}

// A room screen of a copy, made by its factory: its input query answers
// the word 8 bytes before its class table (0x523D50), the action a step
// gives it.
struct Room {
    Copy& c;
    u32 screen = 0;
    u32 table = 0;
    Room(Copy& copy, u32 factory, u32 image_table) : c(copy) {
        screen = native_network_screen_create(context(), factory);
        table = c.s.heap->alloc(64) + 8;
        for (u32 i = 0; i < 11; ++i) c.m.put32(table + 4 * i, c.m.u32(image_table + 4 * i));
        c.m.put32(table + 20, 0x523D50);
        u32 out = 0;
        native_network_screen_slot(context(), screen, 4, out);
        c.m.put32(screen, table);
    }
    // One frame of the copy and of the room with `action`.
    u32 frame(u32 action = 12) {
        c.tick();
        c.m.put32(table - 8, action);
        u32 out = 0;
        native_network_screen_slot(context(), screen, 8, out);
        u32 drawn = 0;
        native_network_screen_slot(context(), screen, 12, drawn);
        return out;
    }
    // True once row `row` was drawn with a player: its name label is placed.
    bool drawn(u32 row) { return c.m.u32(screen + 5948 + 140 * row + 4) == 71 && c.m.u32(screen + 5948 + 140 * row) == 4; }
};

// The start prompt (kind 19) the refused start asked for, opened and
// driven through the frontend with its own class table and the frontend
// base's input query: it shows the refusal with two items; confirm on the
// first starts a new race (the start generation one up) and keeps the
// prompt; cancel closes it (its suspend leaves message 500), and the room,
// suspended under it and initialised again, runs on.
void start_prompt(Copy& c, Room& room) {
    NativeEventFunction36State& fe = context().frontend;
    NativeRuntimeContext* before = fe.context;
    fe.context = &context();
    FrontendInputSnapshot& pad = fe.event.input;
    pad = {};
    // The frontend suspends the room it stacks the prompt over.
    u32 out = 0;
    EXPECT_EQ(native_network_screen_slot(context(), room.screen, 16, out), 1u) << native_network_stats().last_fault;
    fe.event.missing = 0;
    const u32 handle = native_stage12_callback(&fe, 0x443520, 19);
    ASSERT_EQ(handle, screen_handle::kNetworkBase + 19) << native_network_stats().last_fault;
    const u32 prompt = fe.screens.network_objects[19];
    ASSERT_NE(prompt, 0u);
    EXPECT_EQ(c.m.u32(prompt), 0x59DAD4u);
    auto slot = [&](u32 number, u32 buttons = 0) {
        pad = {};
        pad.buttons = buttons;
        fe.event.missing = 0;
        const u32 answer = native_stage12_handle_virtual(&fe, handle, number);
        EXPECT_EQ(fe.event.missing, 0u) << "slot " << number << " " << native_network_stats().last_fault;
        pad = {};
        return answer;
    };
    EXPECT_EQ(slot(4) & 0xFF, 1u);
    EXPECT_EQ(c.m.u32(prompt + 8), 19u);
    EXPECT_EQ(c.m.u32(0x68DC70), 501u) << "the refusal's message kept";
    EXPECT_EQ(c.m.u32(prompt + 0x34), 0u) << "the first item selected";
    const u32 generation = c.m.u32(0x7D68A4);
    c.tick();
    EXPECT_EQ(slot(8, 0x1), 0u) << "a new race keeps the prompt";
    slot(12);
    EXPECT_EQ(c.m.u32(0x7D68A4), generation + 1);
    for (u32 i = 0; i < 5; ++i) {
        c.tick();
        EXPECT_EQ(slot(8), 0u);
        slot(12);
    }
    EXPECT_EQ(c.m.u32(0x7D68A4), generation + 1) << "one new race for one confirm";
    c.tick();
    EXPECT_EQ(slot(8, 0x8), 2u) << "cancel closes the prompt";
    slot(16);
    EXPECT_EQ(c.m.u32(0x68DC70), 500u);
    slot(0);
    fe.context = before;
    // Back in the room.
    EXPECT_EQ(native_network_screen_slot(context(), room.screen, 4, out), 1u) << native_network_stats().last_fault;
    c.m.put32(room.screen, room.table);
    for (u32 i = 0; i < 60; ++i) EXPECT_EQ(room.frame(), 0u) << i;
    EXPECT_EQ(c.m.u32(room.screen + 4), 83u) << "the room asks for no screen";
    EXPECT_TRUE(room.drawn(0));
    EXPECT_TRUE(room.drawn(1));
    EXPECT_EQ(c.m.u32(0x7D68A4), generation + 1);
}

// The host and the guest of one room: once the guest is accepted, both
// rooms show the two players; the host's start is refused while the guest
// has not reached the race (UI text 501, state word 19, answer 4).
TEST(LanChild, RoomHost) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(true);
    ASSERT_TRUE(c.until(15.0, [&] {
        return c.m.u32(c.session + 20) == 2 && c.m.u32(player_at_index(c, 1) + 8) == 2;
    })) << "no join";
    Room room(c, 0x4416F0, 0x5C9920);
    ASSERT_NE(room.screen, 0u) << native_network_stats().last_fault;
    for (u32 i = 0; i < 60; ++i) room.frame();
    EXPECT_EQ(invoke(0x4C7F30, room.screen).second, 2u);
    EXPECT_TRUE(room.drawn(0));
    EXPECT_TRUE(room.drawn(1));
    EXPECT_FALSE(room.drawn(2));
    // Down to the last row, into the command list, forward to the start.
    room.frame(4);
    room.frame(4);
    ASSERT_EQ(c.m.u8(room.screen + 1392), 1u);
    for (u32 i = 0; i < 3; ++i) room.frame(5);
    ASSERT_EQ(c.m.u32(room.screen + 1396), 3u);
    c.m.put32(0x68DC70, 0);
    EXPECT_EQ(room.frame(0), 4u);
    EXPECT_EQ(c.m.u32(room.screen + 4), 19u);
    EXPECT_EQ(c.m.u32(0x68DC70), 501u);
    start_prompt(c, room);
    c.until(1.0, [] { return false; });
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanChild, RoomGuest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(false);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kOwn + 8) == 2 && c.m.u8(c.session + 6) == 1; })) << "no accept";
    Room room(c, 0x441750, 0x5C9A28);
    ASSERT_NE(room.screen, 0u) << native_network_stats().last_fault;
    for (u32 i = 0; i < 60; ++i) room.frame();
    EXPECT_EQ(invoke(0x4C8C80, room.screen).second, 2u);
    EXPECT_TRUE(room.drawn(0));
    EXPECT_TRUE(room.drawn(1));
    EXPECT_FALSE(room.drawn(2));
    // Serving a while longer for the host's start.
    for (u32 i = 0; i < 300; ++i) {
        room.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanFresh, TwoCopiesInOneRoom) {
    VlanDir dir;
    run_two_copies(dir, {"RoomHost", "10.0.0.2"}, {"RoomGuest", "10.0.0.3"}, 90000);
}

// The same with the screen base's, the rows', the panel's, the widgets' and
// the room's own translations in both copies. The control slot stays
// native: this rig's input query (0x523D50) leaves its argument where the
// frontend's removes it, which only a native caller tolerates.
TEST(LanFresh, TwoCopiesInOneRoomTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"RoomHost", "10.0.0.2"}, {"RoomGuest", "10.0.0.3"}, 90000,
                   {"VLR_NET_TR=4edc80,4edd50,4edda0,4ede20,4edf00,4edfc0,4ee090,4ee2e0,4ee390,4ee5d0,4ee6c0,"
                    "4ee720,4ee7d0,4ee850,4ee930,4eea50,4f1ce0,4f50d0,51bf50,51bfd0,4c7360,4c7570,4c7630,4c7670,"
                    "4c7b20,4c7f30,4c73a0,4c73e0,4c7410,4c74c0,4c7ab0,4c7e30,4c7f90,4c7fb0,4ede00,4ede10,4c76a0,4c70f0"});
}

TEST(LanFresh, TwoCopiesRace) {
    VlanDir dir;
    run_two_copies(dir, {"RaceHost", "10.0.0.2"}, {"RaceGuest", "10.0.0.3"}, 90000);
}

// The same race with the start's arming and the race begin translated.
TEST(LanFresh, TwoCopiesRaceWithTheStartTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"RaceHost", "10.0.0.2"}, {"RaceGuest", "10.0.0.3"}, 90000, {"VLR_NET_TR=4F5360,4F5270"});
}

}  // namespace
