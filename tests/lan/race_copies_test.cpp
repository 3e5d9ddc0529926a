// Two copies race over the one-host virtual LAN, each in its own process
// with a deadline: the guest joins (records 10 to 13), the host messages
// reach it, the host begins a new race that both arm and start on, each
// running the race step through its countdown and keeping its peer at the
// first racing frame, 300 race steps exchange race states, the guest's
// record 29 marks its entry finished on the host, and the guest, gone
// silent, is removed by the host after 240 racing ticks; running on, the
// guest gives the silent host up and its update runs the translated sign-on
// tick. The race states the host received, recorded in one run, are
// replayed through LAN play's reader and the bulk set's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bridge/translated_bridge.h"
#include "race_copies_rig.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "runtime/frontend_event.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::LanPeer;


// ---- Recording the race states a copy receives ------------------------------------

// The datagrams this copy receives, kept while it runs when VLR_LAN_RECORD
// names a file; written there with the sender's id once the copy is done.
struct Recorder {
    const char* path = std::getenv("VLR_LAN_RECORD");
    std::shared_ptr<std::vector<std::vector<std::uint8_t>>> datagrams =
        std::make_shared<std::vector<std::vector<std::uint8_t>>>();

    Recorder() {
        if (path == nullptr) return;
        PcNetworkPlatform platform = native_network_platform();
        auto receive = platform.receive;
        platform.receive = [receive, kept = datagrams](int fd, unsigned char* buffer, unsigned capacity,
                                                       unsigned& address, unsigned short& port) {
            const int r = receive(fd, buffer, capacity, address, port);
            if (r > 0) kept->emplace_back(buffer, buffer + r);
            return r;
        };
        native_network_set_platform(platform);
    }
    // The file: the sender's id, then each datagram's length and bytes.
    void write(u32 sender) const {
        if (path == nullptr) return;
        std::ofstream out(path, std::ios::binary);
        auto word = [&out](u32 v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        word(sender);
        for (const auto& d : *datagrams) {
            word(static_cast<u32>(d.size()));
            out.write(reinterpret_cast<const char*>(d.data()), static_cast<std::streamsize>(d.size()));
        }
    }
};

// The race state records (type 23) of one datagram, their payloads without
// the type byte and the checksum: the records follow the two head bytes,
// each one's type byte telling whether a length byte or word ends it.
std::vector<std::vector<std::uint8_t>> race_states_of(std::vector<std::uint8_t> d) {
    std::vector<std::vector<std::uint8_t>> out;
    if (d.size() < 2) return out;
    for_each_record(d.data(), d.size(), [&](std::uint8_t b, std::size_t position, std::size_t length) {
        if ((b & 0x9F) == 23 && length >= 62) out.emplace_back(d.begin() + position + 1, d.begin() + position + length - 1);
    });
    return out;
}

TEST(LanChild, RaceHost) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(true);
    const Recorder recorder;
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
    start_racing(c, c.m.u16(guest));
    if (HasFatalFailure()) return;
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
    recorder.write(c.m.u16(guest));
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanChild, RaceGuest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(false, true);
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
    start_racing(c, 4);
    if (HasFatalFailure()) return;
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
    // The guest's update runs the sign-on tick on a lost link (its guest
    // frame answering 0) of the game session: while the host talks the
    // frame answers 1, the listener's event stays below the lost link's
    // kind 7 and the sign-on counter (+92) does not move.
    EXPECT_EQ(c.session, 0x98A650u);
    const u32 counter = c.m.u32(0x98AB00 + 92);
    u32 frames = 0;
    c.until(2.0, [&] {
        EXPECT_LT(c.m.u32(kListener + 4), 7u) << "a lost link at frame " << frames;
        return ++frames >= 70;
    });
    EXPECT_EQ(frames, 70u);
    EXPECT_EQ(c.m.u32(0x98AB00 + 92), counter);
    // Silent, the guest is removed by the host, which then ends. Running on,
    // its frame gives the silent host up: the lost link (kind 7), whose
    // update runs the translated tick once.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    auto step = [](u32 n) { return n + 1 > 60 ? 0u : n + 1; };
    ASSERT_TRUE(c.until(10.0, [&] { return c.m.u32(kListener + 4) == 7; })) << "no lost link " << c.dump();
    EXPECT_EQ(c.m.u32(0x98AB00 + 92), step(counter)) << "one tick, in the update that lost the link";
    EXPECT_EQ(c.m.u32(kSecond + 8), 7u) << "the host left";
    // While the event stands the update only drains what arrives.
    for (u32 i = 0; i < 5; ++i) ASSERT_TRUE(c.tick()) << native_network_stats().last_fault;
    EXPECT_EQ(c.m.u32(0x98AB00 + 92), step(counter));
    // Each update after the event's reader cleared it reaches the guest
    // frame again, which answers 0 at once for the host that left: each
    // runs the tick once, the counter wrapping past 60, and posts kind 7.
    u32 expected = step(counter);
    for (u32 i = 0; i < 75; ++i) {
        c.n.clear_event_48f8e0(kListener + 4);
        ASSERT_TRUE(c.tick()) << native_network_stats().last_fault;
        expected = step(expected);
        EXPECT_EQ(c.m.u32(0x98AB00 + 92), expected) << i;
        EXPECT_EQ(c.m.u32(kListener + 4), 7u) << i;
    }
    EXPECT_EQ(c.m.u32(kListener + 4), 7u);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
    EXPECT_EQ(velora::driving::service_hole_count("F_438510", "network-set translation"), 0u);
}

// A room screen of a copy, made by its factory: its input query answers
// the action a step holds on the pad (the frontend base's, 0x48F5F0).
struct Room {
    Copy& c;
    u32 screen = 0;
    u32 table = 0;
    Room(Copy& copy, u32 factory, u32 image_table) : c(copy) {
        screen = native_network_screen_create(context(), factory);
        table = c.s.heap->alloc(64) + 8;
        for (u32 i = 0; i < 11; ++i) c.m.put32(table + 4 * i, c.m.u32(image_table + 4 * i));
        u32 out = 0;
        native_network_screen_slot(context(), screen, 4, out);
        c.m.put32(screen, table);
    }
    // One frame of the copy and of the room with `action`.
    u32 frame(u32 action = 12) {
        c.tick();
        hold_action(action);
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
// the room's own translations, the two rooms' controls included, in both
// copies.
TEST(LanFresh, TwoCopiesInOneRoomTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"RoomHost", "10.0.0.2"}, {"RoomGuest", "10.0.0.3"}, 90000,
                   {"VLR_NET_TR=4edc80,4edd50,4edda0,4ede20,4edf00,4edfc0,4ee090,4ee2e0,4ee390,4ee5d0,4ee6c0,"
                    "4ee720,4ee7d0,4ee850,4ee930,4eea50,4f1ce0,4f50d0,51bf50,51bfd0,4c7360,4c7570,4c7630,4c7670,"
                    "4c7b20,4c7f30,4c73a0,4c73e0,4c7410,4c74c0,4c7ab0,4c7e30,4c7f90,4c7fb0,4ede00,4ede10,4c76a0,4c70f0,"
                    "4c7770,4c8360"});
}

// The race states the host received from the guest over its 300 steps,
// replayed payload by payload through LAN play's reader and the bulk set's
// on the same bytes and the same entry table: each leaves the same entries,
// histories, lags and history slot, the states with a heading rate's top
// bit set among them.
TEST(LanFresh, RecordedRaceStatesReadTheSameThroughBothReaders) {
    VlanDir dir;
    const std::string file = dir.path() + "/states";
    run_two_copies(dir, {"RaceHost", "10.0.0.2"}, {"RaceGuest", "10.0.0.3"}, 90000, {"VLR_LAN_RECORD=" + file});
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "nothing recorded";
    auto word = [&in]() {
        u32 v = 0;
        in.read(reinterpret_cast<char*>(&v), 4);
        return v;
    };
    const u32 sender = word();
    std::vector<std::vector<std::uint8_t>> states;
    for (u32 n = word(); in; n = word()) {
        std::vector<std::uint8_t> d(n);
        in.read(reinterpret_cast<char*>(d.data()), n);
        for (auto& payload : race_states_of(std::move(d))) states.push_back(std::move(payload));
    }
    ASSERT_GE(states.size(), 100u) << "the guest's 300 steps send over a hundred race states";

    // The host's table: its own entry 0, the guest's entry 1.
    lan::State& s = started();
    lan::map_state(context(), s);
    PcRaceMemory& m = s.memory;
    TranslatedModule module;
    module.functions = bulk_functions;
    module.pops = bulk_pops_table();
    const PcCallService service = [](const PcRaceCall& c) -> u32 {
        throw std::runtime_error("call leaves the set at " + std::to_string(c.address));
    };
    const u32 players = s.heap->alloc(32), data = s.heap->alloc(128);
    for (u32 b = 0; b < 888; ++b) m.put8(kBlock + b, 0);
    m.put32(kBlock, 2);
    for (u32 i = 0; i < 2; ++i) {
        const u32 id = i == 0 ? 4 : sender;
        m.put16(players + 16 * i, static_cast<std::uint16_t>(id));
        m.put32(players + 16 * i + 8, 3);
        m.put32(entry_at(i), players + 16 * i);
        m.put32(entry_at(i) + 4, id);
        m.put8(entry_at(i) + 8, 1);
    }
    m.put8(0x7DD138, 0);
    m.put32(0x7F1954, 0);
    lan::N n(context(), s);
    auto read = [&m](u32 a, u32 size) {
        std::vector<std::uint8_t> v(size);
        for (u32 i = 0; i < size; ++i) v[i] = m.u8(a + i);
        return v;
    };
    auto write = [&m](u32 a, const std::vector<std::uint8_t>& v) {
        for (u32 i = 0; i < v.size(); ++i) m.put8(a + i, v[i]);
    };
    struct Seen {
        std::vector<std::uint8_t> table, history, lags;
        u32 slot;
    };
    auto seen = [&] { return Seen{read(kBlock, 888), read(0x7EE240 + 2304, 2304), read(0x7DF334, 24), m.u32(0x7F1954)}; };
    // What a reader may write of the recorded states, whose values the
    // twins compare: the entry table, the sender's ring, the history words
    // and the ring index; nothing else anywhere but the scratch stack.
    auto only_the_readers_ranges = [&](const velora::test_support::GuestDiff& diff, const char* side) {
        const std::pair<u32, u32> ranges[] = {{kBlock, 888}, {0x7EE240 + 2304, 2304}, {0x7DF334, 24}, {0x7F1954, 4}};
        for (const auto& [a, v] : diff.changed()) {
            bool inside = false;
            for (const auto& [at, n] : ranges) inside = inside || (a >= at && a - at < n);
            if (!inside) {
                ADD_FAILURE() << side << " wrote " << std::hex << a;
                break;
            }
        }
    };
    auto whole = [&m] {
        return velora::test_support::GuestDiff::writable_but(m, lan::kScratchBase, lan::kScratchTop - lan::kScratchBase);
    };
    u32 named = 0, flags_seen = 0;
    for (std::size_t k = 0; k < states.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& p = states[k];
        ASSERT_LE(p.size(), 128u);
        write(data, p);
        const u32 length = static_cast<u32>(p.size());
        flags_seen |= 1u << (p.back() & 3);
        m.put32(kRaceFrame, m.u32(data) + 2);
        const Seen before = seen();
        const auto native_diff = whole();
        n.unpack_race_457210(data, length, sender);
        only_the_readers_ranges(native_diff, "native");
        const Seen native = seen();
        write(kBlock, before.table);
        write(0x7EE240 + 2304, before.history);
        write(0x7DF334, before.lags);
        m.put32(0x7F1954, before.slot);
        const auto translated_diff = whole();
        translated_call(m, service, module, 0x457210, 0, {data, length, sender});
        only_the_readers_ranges(translated_diff, "translated");
        const Seen translated = seen();
        EXPECT_EQ(translated.table, native.table);
        EXPECT_EQ(translated.lags, native.lags);
        EXPECT_EQ(translated.slot, native.slot);
        EXPECT_EQ(translated.history, native.history);
        // A heading rate with its top bit set (a turn to the left sent).
        bool negative = false;
        for (u32 j = 0; j < 4; ++j) negative |= (p[4 + 10 * j + 5] & 0x80) != 0;
        if (negative) ++named;
        // Both go on from LAN play's state.
        write(0x7EE240 + 2304, native.history);
    }
    EXPECT_NE(flags_seen, 0u);
    // The guest's entry followed the newest of its states.
    u32 newest = 0;
    for (const auto& p : states) newest = std::max(newest, u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24);
    EXPECT_EQ(m.u32(entry_at(1) + 36), newest);
    EXPECT_GT(newest, 100u);
    std::printf("%zu race states replayed, %u with a heading rate's top bit set\n", states.size(), named);
}

TEST(LanFresh, TwoCopiesRace) {
    VlanDir dir;
    run_two_copies(dir, {"RaceHost", "10.0.0.2"}, {"RaceGuest", "10.0.0.3"}, 90000);
}

// The same race with every routine the network set holds translated in
// one copy, the other native: the host, then the guest.
TEST(LanFresh, TwoCopiesRaceTranslatedInOneCopy) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "host translated" : "guest translated");
        VlanDir dir;
        const std::vector<std::string> all = {"VLR_NET_TR=all"}, none = {};
        run_two_copies(dir, {"RaceHost", "10.0.0.2", host ? all : none}, {"RaceGuest", "10.0.0.3", host ? none : all},
                       90000);
    }
}

// And in both copies.
TEST(LanFresh, TwoCopiesRaceAllTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"RaceHost", "10.0.0.2"}, {"RaceGuest", "10.0.0.3"}, 90000, {"VLR_NET_TR=all"});
}

// The same race with the start's arming and the race begin translated.
TEST(LanFresh, TwoCopiesRaceWithTheStartTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"RaceHost", "10.0.0.2"}, {"RaceGuest", "10.0.0.3"}, 90000, {"VLR_NET_TR=4F5360,4F5270"});
}

}  // namespace
