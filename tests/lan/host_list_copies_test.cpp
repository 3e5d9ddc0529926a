// Two copies over the one-host virtual LAN, each in its own process with a
// deadline, find each other through their host lists: A's list is empty,
// and its dialog's first answer opens a game (the lobby session, hosted);
// B searches from its host list (the wait screen holding W 23 until the
// search is over), lists A with its name and race settings, and decides on
// it: the lobby joins A, which accepts B into its session; then both rooms
// show the two players. With VLR_LAN_SETTINGS set, both go on to the race
// settings: A's room opens the settings screen, whose published record
// reaches B's room; B's settings screen only closes; A's player row 1
// opens the player menu, whose entry 1 posts a message.
// In the other pairs A picks its race from its host room while B leaves
// its guest room through network dialog 70.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "copies_rig.h"
#include "bridge/guest_string.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_stack_services.h"
#include "runtime/frontend_event.h"
#include "lan/lan_screens.h"
#include "lobby_rig.h"
#include "race_rig.h"
#include "support/lan_peer.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::LanPeer;
using velora::test_support::MemoryLan;

constexpr u32 kW = 0x7D68D8;
constexpr u32 kMenuFlag = 0x84AA00;
constexpr u32 kSelected = 0x659934;
constexpr u32 kNoAction = 12;
enum : u32 { kDecide = 0, kDown = 4, kSearchAgain = 7 };

// The lobby image, with the lobby session's join (its slot at +16, the
// host-table join) and guest start (+28, the session start as a guest) and
// the join listener's start (+12) at the network rows that serve them, so
// that a join runs from the host list to the host's acceptance.
lan::State& copy_started() {
    velora::test_support::SyntheticImage image = velora::test_support::lobby_image();
    image.put32(0x627BC8 + 16, 0x430700);
    image.put32(0x627BC8 + 28, 0x454C60);
    image.put32(0x627C58 + 12, 0x430EE0);
    std::string error;
    EXPECT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    return lobby_started(pc_network_bsd_platform());
}

void put_text(PcRaceMemory& m, u32 at, const std::string& text, u32 room) {
    for (u32 i = 0; i < room; ++i) m.put8(at + i, i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

// A network screen made by its factory, over a copy of its class table; its
// input query is the frontend base's (0x48F5F0), which answers the action a
// frame holds on the pad.
struct Screen {
    PcRaceMemory& m;
    u32 object = 0;
    u32 table = 0;
    Screen(lan::State& s, u32 factory, u32 image_table, u32 slots) : m(s.memory) {
        object = native_network_screen_create(context(), factory);
        table = s.heap->alloc(4 * slots + 8) + 8;
        for (u32 i = 0; i < slots; ++i) m.put32(table + 4 * i, m.u32(image_table + 4 * i));
    }
    u32 slot(u32 number) {
        u32 out = 0;
        EXPECT_EQ(native_network_screen_slot(context(), object, number, out), 1u) << native_network_stats().last_fault;
        return out;
    }
    u32 open() {
        const u32 answer = slot(4);
        m.put32(object, table);
        return answer;
    }
    // One frame: control with `action`, then display.
    u32 frame(u32 action = kNoAction) {
        hold_action(action);
        const u32 answer = slot(8);
        slot(12);
        return answer;
    }
};

struct HostList : Screen {
    explicit HostList(lan::State& s) : Screen(s, 0x441690, 0x5C97FC, 11) {}
    u32 state() { return m.u32(object + 8696); }
    u32 rows() { return m.u32(object + 7552 + 4); }
    std::string label(u32 i) { return guest_string(m, lan::screen::label(object, i) + 0x24); }
    // Frames with no action while the list stays in `from` (at most 200).
    void run_out_of(u32 from) {
        for (u32 i = 0; i < 200 && state() == from; ++i) frame();
    }
};

// A room of a copy over 60 served frames: it counts two players and draws
// rows 0 and 1 (a row's name label placed), not row 2; then the copy
// serves on a while for the other.
void room_shows_both(lan::State& s, u32 factory, u32 image_table, u32 count_routine) {
    Screen room(s, factory, image_table, 11);
    ASSERT_NE(room.object, 0u) << native_network_stats().last_fault;
    room.open();
    for (u32 i = 0; i < 60; ++i) {
        ASSERT_TRUE(tick());
        room.frame();
    }
    // The host room's rows answer the player count; the guest room's answer
    // nothing (its native row's count is not relied on).
    const u32 rows = invoke(count_routine, room.object).second;
    if (count_routine == 0x4C7F30) {
        EXPECT_EQ(rows, 2u);
    }
    auto drawn = [&](u32 row) {
        const u32 label = room.object + 5948 + 140 * row;
        return s.memory.u32(label + 4) == 71 && s.memory.u32(label) == 4;
    };
    EXPECT_TRUE(drawn(0));
    EXPECT_TRUE(drawn(1));
    EXPECT_FALSE(drawn(2));
    LanPeer::until(2.0, [&] {
        if (!tick()) return true;
        room.frame();
        return false;
    });
}

// A's race settings, as its setup record holds them: kind 2, choice 3,
// bytes 9 and 11 at 1 and 0; the player-count setting (byte 3) is the
// image's 4.
void set_up_a(PcRaceMemory& m) {
    put_text(m, 0x7C23E0, "Alpha", 20);
    put_text(m, 0x65A7B8, "Room of A", 17);
    put_text(m, 0x830C10, "net name", 16);
    m.put8(0x65A7A4 + 4, 2);
    m.put8(0x65A7A4 + 5, 3);
    m.put8(0x65A7A4 + 9, 1);
    m.put8(0x65A7A4 + 11, 0);
}

// The name map the room's name check reads (0x659928): every printable
// character maps to itself; no banned words.
void identity_name_map(lan::State& s) {
    const u32 map = s.heap->alloc(224);
    for (u32 b = 32; b < 256; ++b) s.memory.put8(map + b - 32, static_cast<std::uint8_t>(b));
    s.memory.put32(0x659928, map);
    s.memory.put32(0x659890, 0);
}


// ---- The race settings over the two rooms --------------------------------------

bool settings_flow() { return std::getenv("VLR_LAN_SETTINGS") != nullptr; }

constexpr u32 kRecord = 0x65A7A4, kPicked = 0x659940, kKindSettings = 0x4423B0, kKindMenu = 0x442530;
constexpr std::uint8_t kFirstChoice = 1, kPublishedChoice = 2;

// A screen driven through its slots with the player's buttons (the
// frontend's input), as the frontend runs one.
struct Pressed {
    PcRaceMemory& m;
    u32 object;
    Pressed(lan::State& s, u32 factory) : m(s.memory), object(native_network_screen_create(context(), factory)) {}
    u32 slot(u32 number) {
        u32 out = 0;
        EXPECT_EQ(native_network_screen_slot(context(), object, number, out), 1u) << native_network_stats().last_fault;
        return out;
    }
    u32 press(u32 buttons) {
        context().frontend.event.input.buttons = buttons;
        const u32 answer = slot(8);
        slot(12);
        context().frontend.event.input.buttons = 0;
        return answer;
    }
    // Frames until the screen's window has moved in.
    void settle(u32 window) {
        for (u32 i = 0; i < 200 && m.u8(object + window + 0x12A4) != 0; ++i) press(0);
        EXPECT_EQ(m.u8(object + window + 0x12A4), 0u) << "the window in place";
    }
    std::string row_label(u32 row) { return guest_string(m, object + 1676 + 140 * row + 36); }
};

std::vector<std::string> base_labels(PcRaceMemory& m, u32 screen) {
    std::vector<std::string> labels;
    for (u32 i = 0; i < lan::screen::kLabels; ++i) labels.push_back(guest_string(m, lan::screen::label(screen, i) + 0x24));
    return labels;
}

// Serves the network for `seconds`, the room framed meanwhile.
void serve(Screen& room, double seconds) {
    LanPeer::until(seconds, [&] {
        if (!tick()) return true;
        room.frame();
        return false;
    });
}

// A, the host: the room's choice 0 opens the settings screen (kind 25);
// right on row 3, accept and accept again publish the record; then, served
// a while so that B's room hears it, the room's player row 1 confirmed
// opens the player menu (kind 34), whose entry 1 posts text 1130 and opens
// the message box (kind 46).
void host_settings(lan::State& s) {
    PcRaceMemory& m = s.memory;
    // Row 3 (the record's byte 3) on its second entry, which B's room takes
    // in first.
    m.put8(kRecord + 3, kFirstChoice);
    Screen room(s, 0x4416F0, 0x5C9920, 11);
    ASSERT_NE(room.object, 0u) << native_network_stats().last_fault;
    room.open();
    serve(room, 4.0);
    m.put8(room.object + lan::screen::kListFocus, 1);
    m.put32(room.object + lan::screen::kList, 0);
    EXPECT_EQ(room.frame(kDecide), 4u);
    EXPECT_EQ(m.u32(room.object + 4), 25u) << "the host's choice 0 opens the settings";
    room.slot(16);
    owner_screens(m, {12});
    std::vector<std::uint8_t> before(40);
    for (u32 i = 0; i < 40; ++i) before[i] = m.u8(kRecord + i);
    Pressed settings(s, kKindSettings);
    ASSERT_NE(settings.object, 0u) << native_network_stats().last_fault;
    EXPECT_EQ(m.u32(settings.object + 8), 25u);
    settings.slot(4);
    EXPECT_EQ(m.u8(settings.object + 8162), 1u) << "the host flag";
    settings.settle(3360);
    m.put32(settings.object + 52, 3);
    const std::string row3 = settings.row_label(3);
    EXPECT_EQ(settings.press(0x2000), 0u);  // right
    EXPECT_NE(settings.row_label(3), row3) << "row 3 on its next entry";
    EXPECT_EQ(settings.press(4), 0u);  // accept: to the confirm button
    EXPECT_EQ(m.u8(settings.object + 8161), 1u);
    EXPECT_EQ(m.u8(kRecord + 3), before[3]) << "nothing published yet";
    EXPECT_EQ(settings.press(4), 0u);  // accept again: published
    EXPECT_EQ(m.u8(kRecord + 3), kPublishedChoice);
    EXPECT_EQ(settings.press(0), 2u) << "closed";
    settings.slot(16);
    settings.slot(0);
    // Back in the room, served while B's room hears the published record.
    room.open();
    serve(room, 3.0);
    // Player row 1 (B) confirmed: the player menu.
    EXPECT_EQ(m.u8(room.object + lan::screen::kListFocus), 0u) << "the player rows in focus";
    EXPECT_EQ(m.u32(room.object + 6788), 0u);
    room.frame(kDown);
    EXPECT_EQ(m.u32(room.object + 6788), 1u) << "on B's row";
    room.frame(kDecide);
    EXPECT_EQ(m.u32(room.object + 4), 34u) << "row 1 opens the player menu";
    EXPECT_EQ(m.u32(kPicked), 1u);
    Pressed menu(s, kKindMenu);
    ASSERT_NE(menu.object, 0u) << native_network_stats().last_fault;
    EXPECT_EQ(m.u32(menu.object + 8), 34u);
    menu.slot(4);
    menu.settle(124);
    m.put32(menu.object + 60, 1);
    EXPECT_EQ(menu.press(4), 4u);
    EXPECT_EQ(m.u32(menu.object + 4), 46u) << "the message box";
    EXPECT_EQ(guest_text(m, 0x65D00C, 16), "T1130");
    menu.slot(0);
}

// B, the guest: its room's labels change once the host's messages carry
// the published record; its settings screen (kind 25) only closes.
void guest_settings(lan::State& s) {
    PcRaceMemory& m = s.memory;
    Screen room(s, 0x441750, 0x5C9A28, 11);
    ASSERT_NE(room.object, 0u) << native_network_stats().last_fault;
    room.open();
    for (u32 i = 0; i < 10; ++i) {
        ASSERT_TRUE(tick());
        room.frame();
    }
    auto until_choice = [&](std::uint8_t choice) {
        return LanPeer::until(25.0, [&] {
            if (!tick()) return false;
            room.frame();
            return m.u8(kRecord + 3) == choice;
        });
    };
    ASSERT_TRUE(until_choice(kFirstChoice)) << "the host's settings never came " << native_network_stats().last_fault;
    for (u32 i = 0; i < 5; ++i) {
        ASSERT_TRUE(tick());
        room.frame();
    }
    const std::vector<std::string> labels = base_labels(m, room.object);
    ASSERT_TRUE(until_choice(kPublishedChoice)) << "the published settings never came "
                                                << native_network_stats().last_fault;
    for (u32 i = 0; i < 5; ++i) {
        ASSERT_TRUE(tick());
        room.frame();
    }
    EXPECT_NE(base_labels(m, room.object), labels) << "the room's labels follow the host's settings";
    // The guest's settings screen: accept only closes, the record kept.
    room.slot(16);
    owner_screens(m, {13});
    std::vector<std::uint8_t> record(40);
    for (u32 i = 0; i < 40; ++i) record[i] = m.u8(kRecord + i);
    Pressed settings(s, kKindSettings);
    ASSERT_NE(settings.object, 0u) << native_network_stats().last_fault;
    settings.slot(4);
    EXPECT_EQ(m.u8(settings.object + 8162), 0u) << "not the host";
    settings.settle(3360);
    EXPECT_EQ(settings.press(4), 0u);
    EXPECT_EQ(settings.press(0), 2u) << "closed";
    for (u32 i = 0; i < 40; ++i) EXPECT_EQ(m.u8(kRecord + i), record[i]) << i;
    settings.slot(16);
    settings.slot(0);
    // Back in the room, served while A opens its player menu on B's row.
    room.open();
    serve(room, 10.0);
}

// A opens a game from its empty host list and serves until B joins it.
void opens_a_game(lan::State& s) {
    PcRaceMemory& m = s.memory;
    set_up_a(m);
    identity_name_map(s);
    // The host list sits on the LAN menu (class 8), the dialog's answer
    // then opens the lobby session as host.
    owner_screens(m, {8, 11});
    m.put8(kMenuFlag, 0);
    HostList list(s);
    ASSERT_NE(list.object, 0u) << native_network_stats().last_fault;
    EXPECT_EQ(list.open(), 1u);
    list.run_out_of(0);
    ASSERT_EQ(list.state(), 1u);
    EXPECT_EQ(list.rows(), 1u);  // UI text 495 without hosts
    list.frame(kDecide);
    list.frame();
    ASSERT_EQ(list.state(), 3u) << "no dialog";
    EXPECT_EQ(list.frame(kDecide), 0u);
    EXPECT_EQ(m.u32(kW), 22u);
    ASSERT_EQ(m.u32(lan::kSessionWord), kLobby);
    EXPECT_EQ(m.u8(kLobby + 5), 1u);
    EXPECT_EQ(m.u8(kLobby + 7), 1u);
    list.run_out_of(5);
    EXPECT_EQ(list.frame(), 2u);
    EXPECT_EQ(list.frame(), 0u);
    // Serving: B finds the game and joins; A accepts it as its second player.
    ASSERT_TRUE(LanPeer::until(25.0, [&] {
        if (!tick()) return false;
        const u32 guest = m.u32(kLobby + 24 + 4);
        return m.i32(kLobby + 20) == 2 && guest != 0 && m.u32(guest + 8) == 2;
    })) << "no join " << native_network_stats().last_fault;
    EXPECT_EQ(m.u32(m.u32(kLobby + 24 + 4) + 580), MemoryLan::ip("10.0.0.2"));
}

TEST(LanChild, HostListOpensAGame) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = copy_started();
    PcRaceMemory& m = s.memory;
    Screens screens;
    opens_a_game(s);
    if (HasFatalFailure()) return;
    room_shows_both(s, 0x4416F0, 0x5C9920, 0x4C7F30);
    EXPECT_EQ(m.u32(lan::kSessionWord), kLobby);
    if (settings_flow()) host_settings(s);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// B searches from its host list until it finds A, joins it and is accepted.
void joins_it(lan::State& s) {
    PcRaceMemory& m = s.memory;
    put_text(m, 0x7C23E0, "Bravo", 20);
    put_text(m, 0x65A7B8, "", 17);
    put_text(m, 0x830C10, "net name", 16);
    identity_name_map(s);
    // The owner's word +8 at 0 makes the host list search the lobby.
    m.put32(lan::kOwnerWindow + 8, 0);
    m.put8(kMenuFlag, 0);
    HostList list(s);
    ASSERT_NE(list.object, 0u) << native_network_stats().last_fault;
    list.open();
    list.run_out_of(0);
    ASSERT_EQ(list.state(), 1u);
    // Search until A answers; the wait screen holds W 23 for each search.
    bool found = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!found && std::chrono::steady_clock::now() < end) {
        list.frame(kSearchAgain);
        ASSERT_EQ(m.u32(kW), 23u);
        Screen wait(s, 0x441D50, 0x5CD834, 6);
        wait.open();
        u32 answer = 0;
        for (int i = 0; i < 400 && answer == 0; ++i) {
            ASSERT_TRUE(tick());
            answer = wait.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        EXPECT_EQ(answer, 2u);
        EXPECT_EQ(m.u32(kW), 0u);
        wait.slot(16);
        wait.slot(0);
        list.frame();
        found = m.i32(kHostCount) > 0;
    }
    ASSERT_TRUE(found) << native_network_stats().last_fault;
    ASSERT_EQ(m.i32(kHostCount), 1);
    // The list shows A, and its settings in the labels.
    EXPECT_EQ(list.rows(), 1u);
    EXPECT_EQ(guest_text(m, kHosts + 48, 17), "Alpha");
    EXPECT_EQ(guest_text(m, kHosts + 65, 17), "Room of A");
    list.frame();
    const std::string labels[] = {"T101", "T193", "T211", "T215", "T220", "1/6"};
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(list.label(i), labels[i]) << i;
    // Decide: the lobby joins host 0, and the frontend is asked for the
    // guest room's wait (state word 13).
    m.put32(kSelected, 0xFFFFFFFF);
    EXPECT_EQ(list.frame(kDecide), 0u);
    EXPECT_EQ(m.u32(kSelected), 0u);
    EXPECT_EQ(m.u32(kW), 22u);
    EXPECT_EQ(m.u32(list.object + 4), 13u);
    EXPECT_EQ(m.u32(0x830C08), kJoin);
    EXPECT_EQ(m.u32(0x7D689C), MemoryLan::ip("10.0.0.1"));
    // Welcomed with an id and accepted into state 2.
    ASSERT_TRUE(LanPeer::until(20.0, [&] {
        if (!tick()) return false;
        const u32 own = m.u32(kLobby + 88);
        return own != 0 && m.u32(own + 8) == 2 && m.u8(kLobby + 6) == 1;
    })) << "no accept, join state " << m.u32(kJoin + 20) << " " << native_network_stats().last_fault;
    EXPECT_EQ(m.u8(kLobby + 5), 1u);
    EXPECT_EQ(m.u8(kLobby + 7), 0u);
    const u32 host = m.u32(kLobby + 92);
    ASSERT_NE(host, 0u);
    EXPECT_EQ(m.u32(host + 580), MemoryLan::ip("10.0.0.1"));
    EXPECT_NE(m.u16(m.u32(kLobby + 88)), 0u);
}

TEST(LanChild, HostListJoinsIt) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = copy_started();
    Screens screens;
    joins_it(s);
    if (HasFatalFailure()) return;
    room_shows_both(s, 0x441750, 0x5C9A28, 0x4C8C80);
    if (settings_flow()) guest_settings(s);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The frontend's side of a copy: the runtime object's words, its class
// table row of one kind as its init enters it, and the pad; all put back.
struct Frontend {
    NativeEventFunction36State& fe = context().frontend;
    NativeRuntimeContext* before = fe.context;
    std::vector<std::uint8_t> owner{fe.object_arena.begin(), fe.object_arena.end()};
    u32 cls;
    velora::driving::PcObjectEventCallbackEntry row;
    Frontend(u32 kind, u32 factory) : cls(kind), row(fe.event.callbacks.at(kind)) {
        fe.context = &context();
        fe.event.callbacks.at(kind) = {kind, factory};
        fe.event.input = {};
    }
    ~Frontend() {
        fe.event.input = {};
        fe.event.callbacks.at(cls) = row;
        std::copy(owner.begin(), owner.end(), fe.object_arena.begin());
        fe.context = before;
    }
    u32 word(std::size_t at) const {
        u32 v = 0;
        std::memcpy(&v, fe.object_arena.data() + at, 4);
        return v;
    }
    void put(std::size_t at, u32 v) { std::memcpy(fe.object_arena.data() + at, &v, 4); }
    // A slot of the screen `handle` names, with `buttons` held for it.
    u32 slot(u32 handle, u32 number, u32 buttons = 0) {
        fe.event.input = {};
        fe.event.input.buttons = buttons;
        fe.event.missing = 0;
        const u32 answer = native_stage12_handle_virtual(&fe, handle, number);
        EXPECT_EQ(fe.event.missing, 0u) << "slot " << number << " " << native_network_stats().last_fault;
        fe.event.input = {};
        return answer;
    }
};

constexpr u32 kCourse = 0x655B59, kCar = 0x655B5A, kOnOff = 0x830374, kEntry = 0x830364, kHalf = 0x83036D;

// The picks the race choice screen commits, as the frontend bytes hold them.
std::array<u32, 5> picks(PcRaceMemory& m) {
    return {m.u8(kCourse), m.u8(kCar), m.u8(kOnOff), m.u8(kEntry), m.u8(kHalf)};
}

// A's host room with B in it: down past B's row into the commands, right to
// command 1 and accept hand the frontend key 17, and the runtime makes the
// race choice screen through its class table. Right on the course row and
// accept commit the next course the published settings allow; back in the
// room, whose fill and frames run the setup check, the picks stay.
void host_room_picks_the_race(lan::State& s) {
    PcRaceMemory& m = s.memory;
    Screen room(s, 0x4416F0, 0x5C9920, 11);
    ASSERT_NE(room.object, 0u) << native_network_stats().last_fault;
    room.open();
    for (u32 i = 0; i < 60; ++i) {
        ASSERT_TRUE(tick());
        room.frame();
    }
    ASSERT_EQ(invoke(0x4C7F30, room.object).second, 2u);
    room.frame(4);
    room.frame(4);
    ASSERT_EQ(m.u8(room.object + 1392), 1u) << "not in the commands";
    room.frame(5);
    ASSERT_EQ(m.u32(room.object + 1396), 1u);
    m.put8(kCourse, 1);
    m.put8(kCar, 0x77);
    m.put8(kOnOff, 1);
    m.put8(kEntry, 0xEE);
    m.put8(kHalf, 0x55);
    EXPECT_EQ(room.frame(kDecide), 4u);
    ASSERT_EQ(m.u32(room.object + 4), 17u) << "choice 1 names the race choice screen";
    room.slot(16);

    std::vector<u32> offered;
    {
        Frontend f(17, 0x4434C0);
        const u32 handle = frontend_create_screen(f.fe, m.u32(room.object + 4));
        ASSERT_EQ(handle, screen_handle::kNetworkBase + 17) << native_network_stats().last_fault;
        const u32 screen = f.fe.screens.network_objects[17];
        ASSERT_NE(screen, 0u);
        EXPECT_EQ(m.u32(screen), 0x59DABCu);
        EXPECT_EQ(f.slot(handle, 4) & 0xFF, 1u);
        // The courses row 0 offers; right moves one entry on, no wrap.
        const u32 list = screen + 0x34, count = m.u32(list + 120);
        ASSERT_GE(count, 2u) << "courses 1 and 4 at least";
        u32 at = 0;
        while (at < count && m.u32(list + 4 * at) != 1) ++at;
        ASSERT_LT(at, count) << "the chosen course kept";
        const u32 next = m.u32(list + 4 * std::min(at + 1, count - 1));
        for (u32 i = 0; i < count && i < 30; ++i) offered.push_back(m.u32(list + 4 * i));
        ASSERT_NE(next, 1u);
        f.slot(handle, 12);
        ASSERT_TRUE(tick());
        EXPECT_EQ(f.slot(handle, 8, 0x2000), 0u);
        f.slot(handle, 12);
        EXPECT_EQ(m.u8(kCourse), 1u) << "nothing stored before the accept";
        EXPECT_EQ(f.slot(handle, 8), 0u);
        ASSERT_TRUE(tick());
        EXPECT_EQ(f.slot(handle, 8, 1), 2u) << native_network_stats().last_fault;
        EXPECT_EQ(m.u8(kCourse), next);
        EXPECT_EQ(m.u8(kCar), m.u8(screen + 0x297C));
        EXPECT_EQ(m.u8(kOnOff), 1u);
        EXPECT_EQ(m.u8(kEntry), m.u8(0x68F370));
        EXPECT_EQ(m.u8(kHalf), next >= 15 ? 1u : 0u);
        f.slot(handle, 16);
        f.slot(handle, 0);
    }
    const std::array<u32, 5> chosen = picks(m);

    // The room again: its init fills it (the setup check among the fill),
    // and every frame with the lobby in its room checks the setup again.
    ASSERT_EQ(room.open(), 1u);
    EXPECT_EQ(picks(m), chosen) << "the fill's setup check";
    for (u32 i = 0; i < 60; ++i) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(room.frame(), 0u) << i;
    }
    EXPECT_EQ(m.u8(kLobby + 5), 1u) << "the frames ran the setup check";
    EXPECT_EQ(picks(m), chosen) << "the frames' setup check";
    EXPECT_EQ(invoke(0x4C7F30, room.object).second, 2u);
    // A course the settings do not offer is replaced at the next frame.
    u32 other = 0;
    while (other < 30 && std::find(offered.begin(), offered.end(), other) != offered.end()) ++other;
    ASSERT_LT(other, 30u);
    m.put8(kCourse, static_cast<std::uint8_t>(other));
    ASSERT_TRUE(tick());
    EXPECT_EQ(room.frame(), 0u);
    EXPECT_NE(m.u8(kCourse), other) << "the setup check ran";
}

TEST(LanChild, HostRoomPicksTheRace) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = copy_started();
    Screens screens;
    opens_a_game(s);
    if (HasFatalFailure()) return;
    host_room_picks_the_race(s);
    if (HasFatalFailure()) return;
    // Serving on while B leaves.
    LanPeer::until(4.0, [&] { return !tick(); });
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// B in its guest room (on top of the host list): the session layer lists
// dialog 70 on the runtime's callback list through 0x49E4D0; with the
// runtime's word +536 at 2 it waits for the accept, then tears the session
// down and answers 3 with the follow-up 8, the LAN menu the guest room
// returns to.
void guest_leaves_through_dialog_seventy(lan::State& s) {
    PcRaceMemory& m = s.memory;
    Screen room(s, 0x441750, 0x5C9A28, 11);
    ASSERT_NE(room.object, 0u) << native_network_stats().last_fault;
    room.open();
    // Serving while A picks its race.
    LanPeer::until(3.0, [&] {
        if (!tick()) return true;
        room.frame();
        return false;
    });
    owner_screens(m, {8, 11, 13});
    m.put32(0x659944, 2);
    Frontend f(70, 0x4427D0);
    f.put(536, 2);
    f.put(1304, 0);
    const u32 key = 70;
    u32 out = 0;
    ASSERT_EQ(native_network_invoke(context(), 0x49E4D0, 0, &key, 1, out), 1u) << native_network_stats().last_fault;
    ASSERT_EQ(f.word(1304), 1u) << "listed";
    const u32 handle = f.word(1176);
    ASSERT_EQ(handle, screen_handle::kNetworkBase + 70);
    const u32 dialog = f.fe.screens.network_objects[70];
    ASSERT_NE(dialog, 0u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(f.slot(handle, 8), 0u) << "waiting";
    }
    ASSERT_EQ(m.u32(lan::kSessionWord), kLobby) << "nothing torn down before the accept";
    ASSERT_EQ(m.u8(kLobby + 5), 1u);
    ASSERT_EQ(m.i32(kLobby + 20), 2);
    m.put8(0x7D68D2, 1);
    EXPECT_EQ(f.slot(handle, 8, 1), 3u) << native_network_stats().last_fault;
    EXPECT_EQ(m.u32(dialog + 4), 8u) << "the guest room returns to the LAN menu";
    EXPECT_EQ(m.u8(0x7D68D1), 0u) << "the choice clears the finish byte";
    EXPECT_EQ(m.u8(kLobby + 5), 0u) << "out of the room";
    EXPECT_EQ(m.i32(kLobby + 20), 0) << "the session ended";
    EXPECT_EQ(m.u8(0x7D68D2), 1u) << "left from inside the room: the leave byte kept";
    f.slot(handle, 16);
    f.slot(handle, 0);
}

TEST(LanChild, GuestRoomLeavesThroughDialogSeventy) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    lan::State& s = copy_started();
    Screens screens;
    joins_it(s);
    if (HasFatalFailure()) return;
    guest_leaves_through_dialog_seventy(s);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// A picks its race from its host room while B waits in its guest room;
// then B leaves through dialog 70.
TEST(LanFresh, TwoCopiesPickTheRaceAndTheGuestLeaves) {
    VlanDir dir;
    run_two_copies(dir, {"HostRoomPicksTheRace", "10.0.0.1"}, {"GuestRoomLeavesThroughDialogSeventy", "10.0.0.2"},
                   60000);
}

// The same with the rooms' (their controls included), the setup check's
// and the setup lists' routines translated in both copies.
TEST(LanFresh, TwoCopiesPickTheRaceThroughTranslatedRooms) {
    VlanDir dir;
    run_two_copies(dir, {"HostRoomPicksTheRace", "10.0.0.1"}, {"GuestRoomLeavesThroughDialogSeventy", "10.0.0.2"},
                   60000,
                   {"VLR_NET_TR=4c7360,4c7570,4c7630,4c7670,4c7b20,4c7f30,4c73a0,4c73e0,4c7410,4c74c0,4c7ab0,4c7e30,"
                    "4c7f90,4c7fb0,4c76a0,4c70f0,4c8140,4c85f0,4c8630,4c8660,4c8710,4c87f0,4c8880,4c8b90,4c8c80,"
                    "4c8ce0,4c8d00,4ee720,4ee7d0,4ee930,4c7770,4c8360"});
}

TEST(LanFresh, TwoCopiesMeetThroughTheirHostLists) {
    VlanDir dir;
    run_two_copies(dir, {"HostListOpensAGame", "10.0.0.1"}, {"HostListJoinsIt", "10.0.0.2"}, 60000);
}

// The same with every routine the network set holds translated in both
// copies, the screens' controls reading the pad through the frontend
// base's input query.
TEST(LanFresh, TwoCopiesMeetThroughTheirHostListsAllTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"HostListOpensAGame", "10.0.0.1"}, {"HostListJoinsIt", "10.0.0.2"}, 60000,
                   {"VLR_NET_TR=all"});
}

// The same, both copies going on to the race settings and the player menu.
TEST(LanFresh, TwoCopiesShareTheRaceSettingsAndOpenThePlayerMenu) {
    VlanDir dir;
    run_two_copies(dir, {"HostListOpensAGame", "10.0.0.1"}, {"HostListJoinsIt", "10.0.0.2"}, 90000,
                   {"VLR_LAN_SETTINGS=1"});
}

// The same with the settings copy and the LAN menu action translated.
TEST(LanFresh, TwoCopiesMeetWithTheSettingsCopyAndMenuTranslated) {
    VlanDir dir;
    run_two_copies(dir, {"HostListOpensAGame", "10.0.0.1"}, {"HostListJoinsIt", "10.0.0.2"}, 60000,
                   {"VLR_NET_TR=454180,434eb0"});
}

// The same with the host list's and the rooms' factories and constructors
// translated in both copies.
TEST(LanFresh, TwoCopiesMeetThroughTranslatedScreens) {
    VlanDir dir;
    run_two_copies(dir, {"HostListOpensAGame", "10.0.0.1"}, {"HostListJoinsIt", "10.0.0.2"}, 60000,
                   {"VLR_NET_TR=441690,4c6300,4416f0,4c6fd0,441750,4c8030"});
}

// The same with the wait screen's, the guest room's and the error screen's
// routines, their controls included, translated in both copies: B's
// searches wait on W 23 and answer 2, its join reaches the guest room with
// two rows.
TEST(LanFresh, TwoCopiesMeetThroughTranslatedWaitAndGuestScreens) {
    VlanDir dir;
    run_two_copies(dir, {"HostListOpensAGame", "10.0.0.1"}, {"HostListJoinsIt", "10.0.0.2"}, 60000,
                   {"VLR_NET_TR=4dc0e0,4dc140,4dc1a0,4dcbc0,4dcbe0,4dcc60,4dccc0,4dcd60,4dd190,4dd1b0,4dd1c0,4c8140,"
                    "4c8360,4c85f0,4c8630,4c8660,4c8710,4c87f0,4c8880,4c8b90,4c8c80,4c8ce0,4c8d00"});
}

// The same with the host list's own routines, the screen base's, the
// settings lists' and the labels' and image widget's translated in both
// copies, the host list's and the host room's controls included.
TEST(LanFresh, TwoCopiesMeetThroughTranslatedHostLists) {
    VlanDir dir;
    run_two_copies(dir, {"HostListOpensAGame", "10.0.0.1"}, {"HostListJoinsIt", "10.0.0.2"}, 60000,
                   {"VLR_NET_TR=4c6cb0,4c7770,4c6390,4c63f0,4c6440,4c6540,4c6610,4c6640,4c6660,4c6670,4c6700,4c67c0,4c6860,4c69c0,"
                    "4c6a90,4c6b40,4c6c90,4edc80,4edd50,4edda0,4ede20,4edf00,4edfc0,4ee090,4ee2e0,4ee390,"
                    "4ee5d0,4ee6c0,4ee720,4ee7d0,4ee850,4ee930,4eea50,4f1ce0,4f50d0,51bf50,51bfd0,4c7360,4c7570,"
                    "4c7630,4c7670,4c7b20,4c7f30,4c73a0,4c73e0,4c7410,4c74c0,4c7ab0,4c7e30,4c7f90,4c7fb0,4ede00,4ede10,4c76a0,4c70f0"});
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
