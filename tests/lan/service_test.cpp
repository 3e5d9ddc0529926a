// The network service's states, the tick's order with a busy service, and
// the session update: guest links, link records every six frames, the own
// state block queued only on change, and the flush of a waiting extra
// record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lobby_rig.h"
#include "runtime/service_hole.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using namespace lan_test;
using velora::test_support::MemoryLan;

constexpr u32 kService = 0x83612C;

struct Service {
    MemoryLan net;
    lan::State& s = lobby_started(net.platform("10.0.0.2"));
    lan::N n{context(), s};
    PcRaceMemory& m = s.memory;

    Service() { native_network_set_platform(net.platform("10.0.0.2")); }
    ~Service() { native_network_set_platform(PcNetworkPlatform{}); }

    void interfaces(const std::vector<const char*>& list) {
        net.interfaces.clear();
        for (const char* a : list) {
            PcNetworkInterface i;
            i.address = MemoryLan::ip(a);
            net.interfaces.push_back(i);
        }
        native_network_set_platform(net.platform("10.0.0.2"));
    }
};

TEST(LanService, OpeningTheLanChoosesTheLocalAddress) {
    Service t;
    struct Case {
        std::vector<const char*> interfaces;
        const char* chosen;
    };
    const Case cases[] = {
        {{"10.0.0.5", "192.168.1.2", "127.0.0.1", "172.16.0.9"}, "172.16.0.9"},
        {{"10.0.0.5", "127.0.0.1"}, "10.0.0.5"},
        {{"127.0.0.1"}, nullptr},
        {{}, nullptr},
    };
    for (const Case& c : cases) {
        t.interfaces(c.interfaces);
        t.m.put32(kService + 20, 1);
        t.n.post_event(kService + 4, 1);
        t.m.put8(0x830C30, 0);
        t.n.service_494790(kService);
        const u32 expected = c.chosen != nullptr ? MemoryLan::ip(c.chosen) : 0;
        EXPECT_EQ(t.m.u32(0x7D6894), expected) << c.interfaces.size();
        EXPECT_EQ(t.m.u32(t.n.array_at_494370(0x836100 + 24, 0)), expected);
        EXPECT_EQ(t.m.u32(kService + 20), 0u);
        EXPECT_EQ(t.m.u32(kService + 4), 0u);
        EXPECT_EQ(t.m.u8(0x830C30), 1);
        EXPECT_EQ(t.m.u8(0x7D68C8), 1);
    }
}

// States 2 to 8 over a library holder whose client runs the network set's
// start-up (its status set afresh before every state).
TEST(LanService, LibraryStates) {
    Service t;
    const u32 holder = t.s.heap->alloc(144);
    std::memset(t.m.at(holder, 144, true), 0, 144);
    t.m.put32(0x98A6FC, holder);
    const u32 client = t.n.client_45ac10();
    // The online step reads the connection class from the client's
    // connection, through a counted reference it takes and gives back.
    const u32 endpoint = t.s.heap->alloc(40);
    std::memset(t.m.at(endpoint, 40, true), 0, 40);
    t.m.put32(endpoint + 4, 1);
    t.m.put32(endpoint + 0x24, 5);
    t.m.put32(client + 44, endpoint);
    struct Case {
        u32 state, status;
        u32 next_state, event_kind;
        int online;  // byte +25, -1: not written
    };
    const Case cases[] = {
        {2, 0, 7, 1, -1},   // the library starts: its lookups run
        {6, 0, 7, 1, -1},
        {7, 1, 7, 1, -1},   // connecting: the update runs
        {7, 3, 8, 1, -1},
        {8, 2, 0, 0, 1},    // online: the values taken
        {8, 3, 0, 4, 0},    // offline: notice 571, event 4
        {12, 0, 0, 0, -1},  // any other state
        {9, 0, 9, 1, -1},
        {0, 0, 0, 1, -1},
    };
    // The failed start's notice with the error code 6: the frontend page 70.
    t.m.put32(0x830C34, 6);
    for (const Case& c : cases) {
        // Each start replaces the network service object; the endpoint class
        // of the one it destroys is not in this image, so each start here
        // begins without one.
        if (c.state == 6) t.m.put32(0x98A6FC, 0);
        t.m.put8(0x659951, 1);
        t.m.put32(kService + 20, c.state);
        t.n.post_event(kService + 4, 1);
        t.m.put32(client + 160, c.status);
        t.m.put8(kService + 25, 0xAA);
        t.m.put32(0x7D68CC, 0);
        t.m.put8(0x830C30, 1);
        t.n.service_494790(kService);
        EXPECT_EQ(t.m.u32(kService + 20), c.next_state) << c.state << "/" << c.status;
        EXPECT_EQ(t.m.u32(kService + 4), c.event_kind) << c.state << "/" << c.status;
        if (c.online >= 0) { EXPECT_EQ(t.m.u8(kService + 25), c.online) << c.state; }
        if (c.state == 8 && c.status == 3) { EXPECT_EQ(t.m.u32(0x7D68CC), 571u); }
        if (c.state == 8 && c.status == 2) {
            EXPECT_EQ(t.m.u8(0x7D68CA), 1);
            EXPECT_EQ(t.m.u32(0x659A54), 5u);
            EXPECT_EQ(t.m.u32(endpoint + 4), 1u);
        }
        if (c.state == 12) { EXPECT_EQ(t.m.u8(0x830C30), 0); }
        if (c.state == 2) {
            EXPECT_NE(t.m.u32(0x98A6FC), holder) << "replaced";
            EXPECT_EQ(t.m.u32(t.m.u32(0x98A6FC) + 8), client);
        }
        if (c.state == 2 || c.state == 6) { EXPECT_EQ(t.m.u8(0x659951), 1) << "no notice " << c.state; }
    }
    t.m.put32(0x98A6FC, 0);
    EXPECT_EQ(native_network_stats().faults, 0u);
    // The library's start-up and the service update have every callee in
    // the set and run there.
    using velora::driving::service_hole_count;
    EXPECT_EQ(service_hole_count("F_531300", "network-set translation"), 0u);
    EXPECT_EQ(service_hole_count("F_5308f0", "network-set translation"), 0u);
}

// Without a network service object to begin with, the start makes one and
// the library starts; a start while the library is still starting is
// refused cleanly, and the steps after it find no client.
TEST(LanService, NoConnectionObjectFailsTheStart) {
    Service t;
    t.m.put32(0x830C34, 6);
    for (u32 state = 2; state <= 8; ++state) {
        t.m.put32(0x98A6FC, 0);
        t.m.put8(0x659951, 1);
        t.m.put32(kService + 20, state);
        t.n.post_event(kService + 4, 1);
        t.m.put32(0x7D68CC, 0);
        ASSERT_NO_THROW(t.n.service_494790(kService)) << state;
        const bool start = state <= 6, started = state == 2;
        EXPECT_EQ(t.m.u32(kService + 20), started ? 7u : state == 7 ? 8u : 0u) << state;
        EXPECT_EQ(t.m.u32(kService + 4), started || state == 7 ? 1u : state == 8 ? 4u : 0u) << state;
        if (start) { EXPECT_EQ(t.m.u8(0x659951), started ? 1 : 0) << state; }
        if (state == 8) { EXPECT_EQ(t.m.u32(0x7D68CC), 571u); }
    }
    EXPECT_EQ(native_network_stats().faults, 0u);
}

// With the service busy (event kind 1) the tick runs the service, the
// listeners and the race start, and handles no session event.
TEST(LanService, ABusyServiceHoldsTheSessionEvents) {
    Service t;
    invoke(0x430630, kLobby);
    t.m.put32(0x659944, 2);
    t.m.put32(kService + 20, 0);
    t.n.post_event(0x830BF0, 4, 33);
    t.m.put8(kLobby + 4, 1);  // closing: the LAN event is the pending one
    t.m.put32(0x7D68CC, 0);
    const u32 walks = t.m.u32(0x7D68B4);
    t.n.post_event(kService + 4, 1);
    ASSERT_TRUE(tick());
    EXPECT_EQ(t.m.u32(0x7D68B4), walks + 1);
    EXPECT_EQ(t.m.u32(0x830BF0), 4u);
    EXPECT_EQ(t.m.u32(0x7D68CC), 0u);
    EXPECT_EQ(t.m.u32(kService + 4), 1u);
}

// The tick's reconnect request for an online library client whose pump
// answers 0 (no connection): posted (the sign-in record's event kind 5,
// its poll answer 60, its retry word cleared) only while the sign-in's
// event is at most 1, the leave byte is clear, the owner's wait count is
// not above 0 and no session is closing. Each row moves one of the four
// from the posting fixture, most at their bound; a LAN race (flags 2)
// whose owner is not in state 2 raises the leave byte instead.
TEST(LanService, TheReconnectRequestNeedsEachOfItsFourConditions) {
    Service t;
    const u32 holder = t.s.heap->alloc(176);
    std::memset(t.m.at(holder, 176, true), 0, 176);
    t.m.put32(0x98A6FC, holder);
    const u32 client = t.n.client_45ac10();
    t.m.put32(holder + 8, client);
    t.m.put32(client + 160, 2);
    // The pump's connection word is 0: its state answer is 0.
    const u32 pump = t.s.heap->alloc(64);
    std::memset(t.m.at(pump, 64, true), 0, 64);
    t.m.put32(holder + 140, pump);
    const u32 owner = lan::kOwnerWindow;
    struct Case {
        const char* name;
        u32 event, leave, wait, closing, flags, owner_state;
        bool posted;
    };
    const Case cases[] = {
        {"each holds, the event and the wait at their bounds", 1, 0, 0, 0, 0, 7, true},
        {"no event yet", 0, 0, 0xFFFFFFFF, 0, 0, 7, true},
        {"a wait count with its sign bit", 1, 0, 0x80000000, 0, 0, 7, true},
        {"the event past its bound", 2, 0, 0, 0, 0, 7, false},
        {"an event kind with its sign bit", 0x80000001, 0, 0, 0, 0, 7, false},
        {"the leave byte raised", 1, 1, 0, 0, 0, 7, false},
        {"a wait count of 1", 1, 0, 1, 0, 0, 7, false},
        {"a session closing", 1, 0, 0, 1, 0, 7, false},
        {"a LAN race whose owner is in state 2", 1, 0, 0, 0, 2, 2, true},
        {"a LAN race whose owner is not", 1, 0, 0, 0, 2, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.m.put32(0x659944, c.flags);
        t.m.put32(owner + 536, c.owner_state);
        t.m.put32(owner + 1304, c.wait);
        t.m.put32(0x98AB04, c.event);
        t.m.put32(0x98AB08, 0x5A5A5A5A);
        t.m.put32(0x98AB0C, 0x3C3C3C3C);
        t.m.put32(0x98AB1C, 0x71727374);
        t.m.put8(0x7D68BC, 1);
        t.m.put8(0x7D68D2, static_cast<std::uint8_t>(c.leave));
        t.m.put8(0x7D68BF, static_cast<std::uint8_t>(c.closing));
        t.m.put32(0x7D68C0, 0xC0C1C2C3);
        t.m.put32(kService + 20, 0);
        t.n.clear_event_48f8e0(kService + 4);
        const velora::test_support::GuestDiff diff(t.m, {{{0x98AB00, 0x40}, {0x7D68BC, 0x20}}});
        ASSERT_TRUE(tick()) << native_network_stats().last_fault;
        velora::test_support::GuestWrites writes;
        writes.u32(0x7D68C0, 0);  // the pump's answer
        if (c.posted) writes.u32(0x98AB04, 5).u32(0x98AB08, 60).u32(0x98AB0C, 0xFFFFFFFF).u32(0x98AB1C, 0);
        if (c.flags == 2 && c.owner_state != 2) writes.u8(0x7D68D2, 1);
        EXPECT_TRUE(diff.wrote(writes));
    }
    t.m.put32(0x98A6FC, 0);
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

// The service's event is looked at only with LAN flag bit 0 or 1 and not
// bit 2: nothing waiting then answers 1 (the session's events next), any
// other flags 0.
TEST(LanService, TheServiceEventByTheFlags) {
    struct Case {
        u32 flags, answer;
    };
    Service t;
    t.n.clear_event_48f8e0(kService + 4);
    for (const Case c : {Case{1, 1}, Case{2, 1}, Case{3, 1}, Case{0, 0}, Case{8, 0}, Case{4, 0}, Case{5, 0}, Case{6, 0}}) {
        t.m.put32(0x659944, c.flags);
        EXPECT_EQ(t.n.service_event_4942e0(kService), c.answer) << c.flags;
    }
}

// A session of three over the in-memory LAN: the own record (id 12) and
// two others; the own record and the chosen peer's settings per case.
struct Update : Service {
    u32 session = 0;
    const char* addresses[3] = {"10.0.0.2", "10.0.0.3", "10.0.0.4"};

    explicit Update(bool host) {
        for (u32 w : {0x65B51Cu, 0x65B520u, 0x65B524u}) m.put32(w, 0xFFFFFFFF);
        s.sockets = {};
        m.put32(0x659944, 0);
        // The player-state writer of the game's stream class, whose write
        // marks a change.
        const u32 stream = s.heap->alloc(4);
        m.put32(stream, 0x491940);
        n.new_writer(0x63D930, 0x63D930 + 24, 1304);
        m.put32(0x63D930, stream);
        n.clear_event_48f8e0(0x830BF0);
        m.put8(0x830C00, 0);
        m.put32(0x830C04, 0);
        session = s.heap->alloc(256);
        std::memset(m.at(session, 256, true), 0, 256);
        const std::uint16_t ids[3] = {12, 4, 8};
        for (u32 k = 0; k < 3; ++k) {
            const u32 p = player(k);
            n.player_reset_4f4bd0(p);
            n.new_writer(p + 664, p + 684, 1304);
            m.put16(p, ids[k]);
            m.put32(p + 8, 2);
            m.put32(p + 12, 0);
            m.put32(p + 24, 1);
            m.put32(p + 580, MemoryLan::ip(addresses[k]));
            m.put16(p + 584, 41455);
            if (k > 0) net.platform(addresses[k]).open(41455, false);
        }
        m.put32(session + 20, 3);
        m.put32(session + 24, player(1));
        m.put32(session + 28, player(2));
        m.put32(session + 32, player(0));
        m.put32(session + 84, 0xFFFFFFFF);
        m.put32(session + 88, player(0));
        m.put32(session + 92, host ? player(0) : player(1));
        m.put8(session + 5, 1);
        m.put8(session + 7, host ? 1 : 0);
        m.put32(session + 144, 100000);
        m.put32(session + 168, 720);
        m.put32(lan::kSessionWord, session);
    }
    static u32 player(u32 k) { return kPlayerRecords + 2160 * k; }
    void update() { n.update_490940(0x830BEC); }
    // The own state long unchanged: the host no longer sends its player list
    // every frame, so only the records a case looks at go out.
    void settled() {
        m.put32(session + 152, 100);
        m.put32(session + 156, m.u32(player(0) + 8));
        m.put32(session + 160, 0);
    }
    u32 datagrams(const char* to) {
        u32 count = 0;
        MemoryLan::Datagram d;
        while (net.take(MemoryLan::ip(to), 41455, d)) ++count;
        return count;
    }
};

// The update drains (receives, answers 0 and clears the frame counter)
// without a session, with the session inactive, with the listener's close
// byte set (closing the listener then) or with its event past kind 1; any
// other update counts its frame.
TEST(LanUpdate, TheUpdateDrainsWithoutAnActiveSessionOrOnAClosingListener) {
    const u32 kCounter = 0x830BE8, kListener = 0x830BEC;
    struct Case {
        const char* what;
        bool session;
        std::uint8_t active, closing;
        u32 kind, answer;
    };
    const Case cases[] = {
        {"a full update", true, 1, 0, 1, 42},
        {"no session", false, 1, 0, 1, 0},
        {"an inactive session", true, 0, 0, 1, 0},
        {"a closing listener", true, 1, 1, 1, 0},
        {"an event of kind 2", true, 1, 0, 2, 0},
    };
    for (const Case& c : cases) {
        Update t(true);
        t.m.put32(kCounter, 41);
        t.m.put8(t.session + 5, c.active);
        t.m.put8(kListener + 20, c.closing);
        t.m.put32(kListener + 4, c.kind);
        if (!c.session) t.m.put32(lan::kSessionWord, 0);
        EXPECT_EQ(invoke(0x490940, kListener), std::make_pair(true, c.answer)) << c.what;
        EXPECT_EQ(t.m.u32(kCounter), c.answer) << c.what;
        EXPECT_EQ(native_network_stats().faults, 0u) << c.what << ": " << native_network_stats().last_fault;
    }
}

// With the LAN flags' bit 0 the update feeds the race records, only while
// the own record has joined and not left.
TEST(LanUpdate, TheRaceRecordsAreFedOnlyForAJoinedOwnRecord) {
    struct Case {
        u32 state;
        bool fed;
    };
    for (const Case c : {Case{2, true}, Case{0, false}, Case{7, false}}) {
        Update t(true);
        t.settled();
        t.m.put32(0x659944, 1);
        t.m.put32(0x850B00, 1);  // the race setting: every pass
        t.m.put32(Update::player(0) + 8, c.state);
        t.m.put32(t.session + 96, 1);
        t.m.put16(0x7D68E0, 12);
        t.m.put16(0x7D68E0 + 2, 12);
        t.m.put32(0x7D68E0 + 4, 77);
        t.m.put32(0x7D68E0 + 8, 0xFFFFFFFF);
        t.m.put8(0x7D68E0 + 12, 0);
        t.update();
        EXPECT_EQ(t.m.u32(0x7D68E0 + 8), c.fed ? 77u : 0xFFFFFFFFu) << c.state;
    }
}

TEST(LanUpdate, LinkedGuestSendsLinkRecordsEverySixFramesAndItsBlockOnChange) {
    Update t(false);
    t.m.put32(Update::player(2) + 12, 1);  // the peer 10.0.0.4 is linking
    std::vector<u32> got;
    for (u32 frame = 1; frame <= 20; ++frame) {
        t.update();
        if (t.datagrams("10.0.0.4") != 0) got.push_back(frame);
        t.datagrams("10.0.0.3");
    }
    // The first update queues the own block (new); link records at 7, 13, 19.
    EXPECT_EQ(got, (std::vector<u32>{1, 7, 13, 19}));
    EXPECT_EQ(t.m.u32(0x830C04), 2u);
    EXPECT_EQ(native_network_stats().faults, 0u);
}

TEST(LanUpdate, OwnBlockQueuedOnlyWhenItChanges) {
    Update t(true);
    t.settled();
    std::vector<u32> got;
    for (u32 frame = 1; frame <= 6; ++frame) {
        if (frame == 4) t.m.put32(0x659A54, 0x1234);  // the own record's +592 changes
        t.update();
        if (t.datagrams("10.0.0.3") != 0) got.push_back(frame);
    }
    EXPECT_EQ(got, (std::vector<u32>{1, 4}));
    EXPECT_EQ(t.m.u32(Update::player(0) + 12), 0u);  // the host is always linked
}

TEST(LanUpdate, GuestLinkingWithNobodyUnheardIsLinkedAtOnce) {
    Update t(false);
    t.m.put32(Update::player(0) + 12, 1);
    t.m.put8(Update::player(2) + 16, 1);  // the lower-id guest has been heard
    t.update();
    EXPECT_EQ(t.m.u32(Update::player(0) + 12), 0u);
    EXPECT_EQ(t.m.u32(t.session + 168), 720u);
    // Unheard: the countdown runs.
    t.m.put32(Update::player(0) + 12, 1);
    t.m.put8(Update::player(2) + 16, 0);
    t.update();
    EXPECT_EQ(t.m.u32(Update::player(0) + 12), 1u);
    EXPECT_EQ(t.m.u32(t.session + 168), 719u);
}

TEST(LanUpdate, WaitingExtraRecordFlushedAfterEightUpdates) {
    Update t(true);
    t.settled();
    t.update();  // the own block goes out first
    t.datagrams("10.0.0.3");
    t.datagrams("10.0.0.4");
    const u32 p = Update::player(1);
    t.m.put32(p + 652, 0);
    t.m.put32(p + 2132, 19);
    t.m.put8(p + 2028, 1);
    t.m.put32(p + 2136, 1);
    std::vector<u32> got;
    for (u32 frame = 1; frame <= 10; ++frame) {
        t.update();
        if (t.datagrams("10.0.0.3") != 0) got.push_back(frame);
    }
    EXPECT_EQ(got, (std::vector<u32>{8}));
    EXPECT_EQ(t.m.u32(p + 2136), 0u);
}

// The race begin's test of a race number above the one settled compares the
// two as signed words, as the game's does: a number past the sign bit is
// below every settled one, so the line-up check (which settles it when the
// own player is not in the line-up) does not run.
TEST(LanUpdate, ARaceNumberPastTheSignBitIsBelowTheSettledOne) {
    struct Case {
        u32 number, settled, settled_after;
    } cases[] = {{2, 1, 2}, {0xFA000001u, 1, 1}, {1, 0xFA000001u, 1}};
    for (const Case& c : cases) {
        Update t(false);
        t.settled();
        t.m.put32(0x659944, 2);
        t.m.put32(0x7D68A4, c.number);
        t.m.put32(0x7D68A8, c.settled);
        t.update();
        EXPECT_EQ(t.m.u32(0x7D68A8), c.settled_after) << std::hex << c.number << " " << c.settled;
    }
}

// The update answers the frame counter it leaves; a guest giving up its
// host answers its own state, a drained update 0.
TEST(LanUpdate, AnswersTheFrameCounterItLeaves) {
    const u32 kCounter = 0x830BE8;
    for (const bool host : {true, false}) {
        Update t(host);
        t.m.put32(kCounter, 41);
        EXPECT_EQ(invoke(0x490940, 0x830BEC), std::make_pair(true, 42u)) << host;
        EXPECT_EQ(t.m.u32(kCounter), 42u) << host;
    }
    // Either event kind the full update runs with (0 or 1) gives way to
    // the lost link's.
    for (const u32 kind : {0u, 1u}) {
        Update t(false);
        t.m.put32(Update::player(1) + 8, 7);  // the host has left
        t.m.put32(kCounter, 41);
        t.m.put32(0x830BF0, kind);
        EXPECT_EQ(invoke(0x490940, 0x830BEC), std::make_pair(true, 2u)) << kind;
        EXPECT_EQ(t.m.u32(0x830BF0), 7u) << kind;
        EXPECT_EQ(t.m.u32(0x830BF4), 10u) << kind;
        EXPECT_EQ(t.m.u32(kCounter), 41u) << kind;
    }
    {
        // The own state is read after the listener's event is cleared: with
        // the event laid over the own record, the state it reads is the
        // cleared value's 0.
        Update t(false);
        t.m.put32(Update::player(1) + 8, 7);
        EXPECT_EQ(invoke(0x490940, Update::player(0)), std::make_pair(true, 0u));
        EXPECT_EQ(t.m.u32(Update::player(0) + 4), 7u);
        EXPECT_EQ(t.m.u32(Update::player(0) + 8), 9u);
        EXPECT_EQ(t.m.u32(Update::player(0) + 12), 0xFFFFFFFFu);
    }
    {
        Update t(true);
        t.m.put8(t.session + 5, 0);
        t.m.put32(kCounter, 41);
        EXPECT_EQ(invoke(0x490940, 0x830BEC), std::make_pair(true, 0u));
        EXPECT_EQ(t.m.u32(kCounter), 0u);
    }
}

}  // namespace

namespace {

// A linking guest whose wait for an unheard player below it runs out says
// goodbye to its host (six datagrams, the host's state 7); a session that
// names no host record has no one to leave, and the frame ends without a
// fault. Through the module's entry, so that both bodies answer the rows.
TEST(LanUpdate, AWaitRunOutLeavesTheHostTheSessionNames) {
    struct Case {
        const char* name;
        bool host_named;
        u32 countdown, left, host_state, goodbyes;
    } cases[] = {
        {"the wait runs out, the host named", true, 1, 0, 7, 6},
        {"the wait runs out, no host record", false, 1, 0, 2, 0},
        {"a frame of the wait left, the host named", true, 2, 1, 2, 0},
        {"a frame of the wait left, no host record", false, 2, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Update t(false);
        t.settled();
        t.m.put32(Update::player(0) + 12, 1);
        t.m.put8(Update::player(2) + 16, 0);  // id 8, below the own 12, unheard
        t.m.put32(t.session + 168, c.countdown);
        if (!c.host_named) t.m.put32(t.session + 92, 0);
        EXPECT_TRUE(invoke(0x490940, 0x830BEC).first);
        EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
        EXPECT_EQ(t.m.u32(t.session + 168), c.left);
        EXPECT_EQ(t.m.u32(Update::player(0) + 12), 1u) << "still linking";
        EXPECT_EQ(t.m.u32(Update::player(1) + 8), c.host_state);
        u32 goodbyes = 0;
        MemoryLan::Datagram d;
        while (t.net.take(MemoryLan::ip("10.0.0.3"), 41455, d))
            if (d.bytes.size() == 4 && d.bytes[2] == 17) ++goodbyes;
        EXPECT_EQ(goodbyes, c.goodbyes);
    }
}

// A guest waiting for its turn reads at most ten ids of the host's list:
// a count word beyond ten does not walk into the session's later fields.
TEST(LanUpdate, WaitingGuestReadsAtMostTenListedIds) {
    Update t(false);
    t.m.put32(Update::player(0) + 12, 2);
    t.m.put32(Update::player(1) + 12, 0);
    t.m.put32(Update::player(2) + 12, 0);
    for (u32 i = 0; i < 10; ++i) t.m.put16(t.session + 64 + 2 * i, 4);  // the host's id, present
    t.m.put32(t.session + 84, 200);  // read as ids, these words would name nobody
    t.update();
    EXPECT_EQ(t.m.u32(Update::player(0) + 12), 1u);
    EXPECT_EQ(t.m.u32(t.session + 168), 720u);
    // An id of the list that no player holds keeps it waiting.
    t.m.put32(Update::player(0) + 12, 2);
    t.m.put16(t.session + 64 + 2 * 9, 10);
    t.update();
    EXPECT_EQ(t.m.u32(Update::player(0) + 12), 2u);
}

}  // namespace
