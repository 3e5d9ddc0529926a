// The LAN lobby's translations in the fixture: constructors and destructors,
// the session start, the transport's packet helpers, the list-box draw, the
// join start through a slot that pops, the chains that do not end, one
// datagram received and sent, the search cycle, the answers it stores and
// the datagrams it drops, and the hosting lobby's answer.
#include "lan_lobby_fixture.h"
#include "support/guest_ranges.h"

#include "bridge/malformed_datagram.h"
#include "lan/lan_state.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace velora::test::lobby_tests {
namespace {

constexpr std::uint32_t kObject = kScratch + 0x100, kSearch = 0x988E8C, kLobby = 0x988DC8;
constexpr std::uint32_t kHostCount = 0x659930, kHosts = 0x7DBDB8, kLanState = 0x659944;

// ---- Constructors, destructors, the session start ------------------------------

// A listener as the event base leaves it: its class, a clear event record
// (code 0, param 0, tag -1) and no next listener.
test_support::GuestWrites& event_made(test_support::GuestWrites& w, std::uint32_t at, std::uint32_t vtable) {
    return w.u32(at, vtable).u32(at + 4, 0).u32(at + 8, 0).u32(at + 12, 0xFFFFFFFF).u32(at + 16, 0);
}

// A session as the session base leaves it, under the class `vtable`: the
// flags, the listener chain, the counts and players cleared, its word +84
// -1, the two globals it clears.
test_support::GuestWrites& session_made(test_support::GuestWrites& w, std::uint32_t at, std::uint32_t vtable) {
    w.u32(at, vtable).u8(at + 4, 0).u8(at + 5, 0).u8(at + 6, 0).u8(at + 7, 0).u8(at + 9, 0);
    w.u32(at + 12, 0).u32(at + 16, 0).u32(at + 20, 0).u32(at + 84, 0xFFFFFFFF).u32(at + 88, 0).u32(at + 92, 0);
    for (std::uint32_t k = 0; k < 10; ++k) w.u16(at + 64 + 2 * k, 0);
    for (std::uint32_t k = 0; k < 4; ++k) w.u16(at + 134 + 2 * k, 0);
    return w.u32(0x7D68D8, 0).u32(0x7DD130, 0);
}

TEST_F(LanLobbyTest, ConstructorsTakeTheirObjectInEsi) {
    struct Case {
        std::uint32_t routine, vtable;
    };
    for (const Case c : {Case{0x4305F0, 0x627BFC}, Case{0x4307A0, 0x627C3C}, Case{0x430AE0, 0x627C4C}, Case{0x430ED0, 0x627C58}}) {
        for (std::uint32_t i = 0; i < 40; ++i) f.put8(kObject + i, 0xAA);
        f.registers.esi = kObject;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, 0, {});
        EXPECT_EQ(r.eax, kObject);
        EXPECT_EQ(r.removed, 0u);
        // The search adds its target port and countdown; the join its
        // connection base's join state.
        test_support::GuestWrites w;
        event_made(w, kObject, c.vtable);
        if (c.routine == 0x430AE0) w.u16(kObject + 32, 41455).u32(kObject + 20, 0);
        if (c.routine == 0x430ED0) w.u32(kObject + 20, 0);
        EXPECT_TRUE(diff.wrote(w)) << std::hex << c.routine;
    }
    // The lobby: the session base on the object in ESI, then its own class.
    f.block(0x7DD100, 0x40);  // a word the session base clears
    for (std::uint32_t i = 0; i < 176; ++i) f.put8(kObject + i, static_cast<std::uint8_t>(0xA5 ^ i));
    f.put32(0x7D68D8, 0x5A5A5A5A);
    f.put32(0x7DD130, 0x6B6B6B6B);
    f.registers.esi = kObject;
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x430600, 0, {}).eax, kObject);
        test_support::GuestWrites w;
        EXPECT_TRUE(diff.wrote(session_made(w, kObject, 0x627BC8)));
    }
    // The join connection base alone, and the second-word getter.
    for (std::uint32_t i = 0; i < 40; ++i) f.put8(kObject + i, 0xAA);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x491CA0, kObject, {}).eax, kObject);
        test_support::GuestWrites w;
        EXPECT_TRUE(diff.wrote(event_made(w, kObject, 0x5C1C18).u32(kObject + 20, 0)));
    }
    f.put32(kObject + 4, 0x1234);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x48F4E0, kObject, {}).eax, 0x1234u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a getter";
}

TEST_F(LanLobbyTest, DeletingDestructorsFreeOnBitZero) {
    f.stand_in(0x435B60, 0, [](Fixture& x, const PcRaceCall& c) {
        x.put32(c.eax, 0x627C08);
        return c.eax;
    });
    struct Case {
        std::uint32_t routine, vtable;
    };
    for (const Case c : {Case{0x430590, 0x627C30}, Case{0x430570, 0x627C08}, Case{0x430610, 0x627C08}}) {
        for (const std::uint32_t flags : {0u, 1u, 2u, 3u}) {
            f.calls.clear();
            // The object's other words patterned: a store beside the class
            // word shows.
            for (std::uint32_t i = 4; i < 176; ++i) f.put8(kObject + i, static_cast<std::uint8_t>(0xA5 ^ i));
            f.put32(kObject, 0x627BC8);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(c.routine, kObject, {flags});
            EXPECT_EQ(r.eax, kObject);
            EXPECT_EQ(r.removed, 4u);
            // The class word alone: the lobby's destructor leaves the
            // session's class (its body's store), not its own.
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kObject, c.vtable))) << std::hex << c.routine;
            const auto freed = f.calls_to(0x5801A7);
            ASSERT_EQ(freed.size(), (flags & 1) != 0 ? 1u : 0u);
            if (!freed.empty()) {
                EXPECT_EQ(freed[0].args[0], kObject);
            }
            if (c.routine == 0x430610) {
                EXPECT_EQ(f.calls_to(0x435B60).size(), 1u);
            }
        }
    }
}

// ---- The transport's packet helpers and the list-box draw ------------------------

TEST_F(LanLobbyTest, OneByteAndSelfContainedWriters) {
    const std::uint32_t packet = kObject, data = kObject + 64;
    f.write(data, {5, 6, 7, 8});
    f.put32(packet, data);
    f.put32(packet + 4, 4);
    f.put32(packet + 8, 16);
    f.put32(packet + 12, 2);
    {
        // The read advances the cursor by one: nothing else is stored.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x430780, packet, {}).eax & 0xFF, 7u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(packet + 12, 3)));
    }
    // A byte at or past the bytes held is refused; the cursor stays.
    f.put32(packet + 12, 4);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(f.run(0x430780, packet, {}), platform::MalformedDatagram);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    for (const std::uint32_t w : {kScratch + 0x1000, kScratch + 0x2000}) {
        // The writer's words and its buffer's first bytes patterned: each
        // store shows, and one into the buffer does too.
        for (std::uint32_t i = 0; i < 28; ++i) f.put8(w + i, static_cast<std::uint8_t>(0xA5 ^ i));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x430AC0, w, {});
        EXPECT_EQ(r.eax, w);
        EXPECT_EQ(r.ecx, 0u);
        EXPECT_TRUE(diff.wrote(
            test_support::GuestWrites().u32(w, 0x627C48).u32(w + 4, w + 20).u32(w + 8, 0).u32(w + 12, 1304).u32(w + 16, 0)));
    }
}

TEST_F(LanLobbyTest, ListBoxDrawsWindowListThenCaption) {
    const std::uint32_t widget = kScratch + 0x1000, tables = kScratch + 0x100;
    f.put32(tables, 0);
    f.put32(tables + 12, 0x400400);  // window slot 3
    f.put32(tables + 32 + 12, 0x400404);  // caption slot 3
    f.put32(widget + 0x960, tables);
    f.put32(widget + 0x4D4, tables + 32);
    f.stand_in(0x400400, 0);
    f.stand_in(0x48DDA0, 0);
    f.stand_in(0x400404, 0, [](Fixture&, const PcRaceCall&) { return 77u; });
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4303E0, widget, {}).eax, 77u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the draw stores nothing of its own";
    ASSERT_EQ(f.calls.size(), 3u);
    EXPECT_EQ(f.calls[0].address, 0x400400u);
    EXPECT_EQ(f.calls[0].ecx, widget + 0x960);
    EXPECT_EQ(f.calls[1].address, 0x48DDA0u);
    EXPECT_EQ(f.calls[1].ecx, widget + 0x38);
    EXPECT_EQ(f.calls[2].address, 0x400404u);
    EXPECT_EQ(f.calls[2].ecx, widget + 0x4D4);
}

// ---- The join start's slot, and chains that do not end ----------------------------

TEST_F(LanLobbyTest, AStartSlotThatPopsTakesTheCallersWords) {
    const std::uint32_t table = kScratch + 0x100;
    f.put32(table + 12, 0x400410);
    f.put32(kObject, table);
    std::vector<std::uint32_t> seen;
    f.stand_in(0x400410, 8, [&](Fixture&, const PcRaceCall& c) {
        seen = {c.ecx, c.args[0], c.args[1]};
        return 5u;
    });
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x491E60, kObject, {11, 22});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax, 5u);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{kObject, 11, 22}));
    // The join target, and nothing more.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x830C08, kObject)));
}

TEST_F(LanLobbyTest, ChainsThatDoNotEndAreRefused) {
    const std::uint32_t session = kScratch + 0x100, a = kScratch + 0x200, b = kScratch + 0x300, table = kScratch + 0x400;
    f.put32(table + 4, 0x48F900);
    f.put32(a, table);
    f.put32(b, table);
    f.put32(session + 12, a);
    f.put32(a + 16, b);
    f.put32(b + 16, a);
    for (const std::uint32_t routine : {0x453C10u, 0x453C40u}) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        try {
            f.run(routine, session, routine == 0x453C10 ? std::vector<std::uint32_t>{kObject} : std::vector<std::uint32_t>{});
            ADD_FAILURE() << std::hex << routine << " walked a looping chain";
        } catch (const std::runtime_error& e) {
            char at[8];
            std::snprintf(at, sizeof at, "%06X", routine);
            EXPECT_EQ(e.what(), std::string("translated code at ") + at + ": chain holds more nodes than its count");
        }
        // The refused append writes no link, the refused reset no record.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine;
    }
}

// ---- One datagram ---------------------------------------------------------------------

TEST_F(LanLobbyTest, ReceiveTakesTheHeadOnTheMainSocketOnly) {
    const std::uint32_t packet = kObject, data = kObject + 64, sender = kObject + 32;
    const std::vector<std::uint8_t> datagram = {0x12, 0x34, 3, 4, 5, 6, 7, 8, 9};
    for (const bool broadcast : {false, true}) {
        // The packet, the sender and the buffer patterned, so that every
        // byte the receive stores shows, and one stored beside it too.
        for (std::uint32_t i = 0; i < 64 + 16; ++i) f.put8(packet + i, static_cast<std::uint8_t>(0xA5 ^ i));
        f.put32(packet, data);
        f.put32(packet + 8, 64);
        f.put32(packet + 12, 5);
        f.put32(sender + 8, 0xEEEE);
        (broadcast ? broadcast_in : main_in).push_back({datagram, 0x0A01A8C0, 41456});
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x491A90, packet, {broadcast ? 1u : 0u, sender, 0}).eax & 0xFF, 1u);
        // The bytes as received, the main socket's head the length that
        // follows it; the length and cursor; the sender in both records,
        // its extra kept.
        std::vector<std::uint8_t> held = datagram;
        if (!broadcast) held[0] = 7, held[1] = 0;
        test_support::GuestWrites w;
        w.bytes(data, held).u32(packet + 4, 9).u32(packet + 12, 0);
        for (const std::uint32_t record : {sender, packet + 16})
            w.u32(record, 0x0A01A8C0).u16(record + 4, 41456).u16(record + 6, broadcast ? 0 : 0x1234);
        EXPECT_TRUE(diff.wrote(w)) << broadcast;
    }
    // Nothing waiting: 0 and the packet as it was (its cursor elsewhere
    // than a receive leaves it, so that a reset of it shows).
    f.put32(packet + 12, 5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x491A90, packet, {0, sender, 0}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(LanLobbyTest, SendStampsThisMachinesIdOnlyToOnePeer) {
    const std::uint32_t writer = kObject, data = kObject + 64, peer = kObject + 32, player = kScratch + 0x800;
    f.write(data, {3, 0, 26});
    f.put32(writer, 0x627C48);
    f.put32(writer + 4, data);
    f.put32(writer + 8, 3);
    f.put32(0x7D68AC, kLobby);
    f.put32(kLobby + 88, player);
    f.memory.put16(player, 0xBEEF);
    f.put32(peer, 0x0A01A8C0);
    f.memory.put16(peer + 4, 41457);
    f.put32(peer + 8, 0x0B01A8C0);
    struct Case {
        std::uint32_t destination, flag, socket, ip;
        std::uint16_t port;
        std::uint8_t head0, head1;
    };
    const Case cases[] = {
        {0, 0, kBroadcastSocket, 0xFFFFFFFF, 41455, 3, 0},
        {peer, 1, kBroadcastSocket, 0x0A01A8C0, 41457, 3, 0},
        {peer, 0, kMainSocket, 0x0A01A8C0, 41457, 0xBE, 0xEF},
    };
    for (const Case& c : cases) {
        sent.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x491B60, writer, {c.destination, c.flag, 0}).eax & 0xFF, 1u);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].socket, c.socket);
        EXPECT_EQ(sent[0].ip, c.ip);
        EXPECT_EQ(sent[0].port, c.port);
        EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{c.head0, c.head1, 26}));
        // After a send to one peer the buffer holds the length word again
        // (the length less its two bytes); a broadcast touches nothing.
        test_support::GuestWrites w;
        if (c.socket == kMainSocket) w.u16(data, 1);
        EXPECT_TRUE(diff.wrote(w)) << c.socket;
        f.memory.put16(data, 3);
    }
    // A peer behind this machine's public address is reached at its own
    // network's address on port 41455; with no current session the id is 0.
    f.put32(0x7D6890, 0x0A01A8C0);
    f.put32(0x7D68AC, 0);
    sent.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x491B60, writer, {peer, 0, 0});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u16(data, 1)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ip, 0x0B01A8C0u);
    EXPECT_EQ(sent[0].port, 41455u);
    EXPECT_EQ(sent[0].bytes[0], 0u);
    EXPECT_EQ(sent[0].bytes[1], 0u);
}

// ---- The search cycle -------------------------------------------------------------

// A search answer as a host writes it, 63 bytes, with the name and room
// text as they lie (17 bytes each).
std::vector<std::uint8_t> answer(std::uint8_t free, std::uint8_t used, const std::string& name, std::uint8_t flag,
                                 std::uint8_t first_setting) {
    std::vector<std::uint8_t> a = {61, 0, 27, 0xC0, 0xA8, 1, 9, 0xEF, 0xA1, 0xC0, 0xA8, 1, 9, free, used};
    for (std::size_t i = 0; i < 17; ++i) a.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    for (std::size_t i = 0; i < 17; ++i) a.push_back(static_cast<std::uint8_t>('a' + i));
    a.push_back(flag);
    for (std::uint8_t k = 0; k < 13; ++k) a.push_back(static_cast<std::uint8_t>(first_setting + k));
    return a;
}

class LanSearchTest : public LanLobbyTest {
protected:
    void SetUp() override {
        LanLobbyTest::SetUp();
        f.put32(kSearch, 0x627C4C);
        f.memory.put16(kSearch + 32, 41455);
        f.run(0x4306A0, kLobby, {});
    }
    void tick() { EXPECT_EQ(f.run(0x430B40, kSearch, {}).removed, 0u); }
    std::uint32_t entry(std::uint32_t i, std::uint32_t offset) const { return f.u32(kHosts + 144 * i + offset); }
    std::string name(std::uint32_t i) const {
        std::string s;
        for (std::uint32_t a = kHosts + 144 * i + 48; f.u8(a) != 0; ++a) s.push_back(static_cast<char>(f.u8(a)));
        return s;
    }
};

TEST_F(LanSearchTest, ACycleSendsFourQueriesAndEndsOnItsSixtiethTick) {
    std::vector<int> sending;
    for (std::uint32_t t = 0; t < 60; ++t) {
        const std::size_t before = sent.size();
        EXPECT_EQ(f.u32(kSearch + 4), 1u) << t;
        test_support::GuestWrites w;
        if (t == 59) {
            // The last tick empties a table no answer reset and clears the
            // event record: hosts and record words other code left show it.
            f.put32(kHostCount, 3);
            f.put32(kSearch + 8, 0x77);
            f.put32(kSearch + 12, 5);
            w.u32(kHostCount, 0).u32(kSearch + 4, 0).u32(kSearch + 8, 0).u32(kSearch + 12, 0xFFFFFFFF);
        }
        // Each tick counts down; the queries are built and sent from its
        // own frame.
        w.u32(kSearch + 20, 59 - t);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        tick();
        EXPECT_TRUE(diff.wrote(w)) << t;
        if (sent.size() != before) sending.push_back(static_cast<int>(t));
    }
    EXPECT_EQ(sending, (std::vector<int>{0, 15, 30, 45}));
    for (const Sent& s : sent) {
        EXPECT_EQ(s.socket, kBroadcastSocket);
        EXPECT_EQ(s.ip, 0xFFFFFFFFu);
        EXPECT_EQ(s.port, 41455u);
        EXPECT_EQ(s.bytes, (std::vector<std::uint8_t>{1, 0, 26}));
    }
    EXPECT_EQ(f.u32(kSearch + 20), 0u);
    EXPECT_EQ(f.u32(kSearch + 4), 0u);
    EXPECT_EQ(f.u32(kSearch + 12), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kHostCount), 0u);
    EXPECT_EQ(f.u8(kSearch + 24), 0u);
    // Idle, each tick clears the event again, and does nothing more.
    f.put32(kSearch + 4, 9);
    f.put32(kSearch + 8, 0x66);
    f.put32(kSearch + 12, 0x44);
    const auto idle = test_support::GuestDiff::writable(f.memory);
    tick();
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites().u32(kSearch + 4, 0).u32(kSearch + 8, 0).u32(kSearch + 12, 0xFFFFFFFF)));
    EXPECT_EQ(sent.size(), 4u);
}

TEST_F(LanSearchTest, ADirectSearchGoesToItsAddressFromTheMainSocket) {
    // The target patterned: the aim stores its address, port and head, and
    // leaves its extra.
    for (std::uint32_t i = 0; i < 12; ++i) f.put8(kSearch + 28 + i, static_cast<std::uint8_t>(0xC3 ^ i));
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4306D0, kLobby, {0x0A01A8C0});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSearch + 28, 0x0A01A8C0).u16(kSearch + 32, 41455).u16(kSearch + 34, 0)));
    diff = test_support::GuestDiff::writable(f.memory);
    tick();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSearch + 20, 59)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].socket, kMainSocket);
    EXPECT_EQ(sent[0].ip, 0x0A01A8C0u);
    EXPECT_EQ(sent[0].port, 41455u);
}

TEST_F(LanSearchTest, AnswersFillTheTable) {
    // Hosts of an earlier cycle go with the first answer. Their entries
    // hold other bytes throughout, so each field the answer writes shows,
    // and every byte it does not write must stay.
    f.put32(kHostCount, 2);
    for (std::uint32_t i = 0; i < 2 * 144; ++i) f.put8(kHosts + i, static_cast<std::uint8_t>(0xC3 ^ i));
    f.put32(kHosts + 32, 0x0601A8C0);
    main_in.push_back({answer(3, 2, "ABCDEFGHIJKLMNOPQ", 2, 10), 0x0901A8C0, 41455});
    auto diff = test_support::GuestDiff::writable(f.memory);
    tick();
    {
        // The countdown and the cycle's reset mark beside the entry.
        test_support::GuestWrites w;
        w.u32(kSearch + 20, 59).u8(kSearch + 24, 1);
        w.u32(kHostCount, 1).u32(kHosts + 32, 0x0901A8C0).u32(kHosts + 36, 3).u32(kHosts + 40, 0).u32(kHosts + 44, 2);
        w.text(kHosts + 48, "ABCDEFGHIJKLMNOP").text(kHosts + 65, "abcdefghijklmnop").u8(kHosts + 82, 1);
        for (std::uint32_t k = 0; k < 13; ++k) w.u32(kHosts + 84 + 4 * k, 10 + k);
        EXPECT_TRUE(diff.wrote(w));
    }
    EXPECT_EQ(f.u32(kHostCount), 1u);
    EXPECT_EQ(f.u8(kSearch + 24), 1u);
    EXPECT_EQ(entry(0, 32), 0x0901A8C0u);  // the sender's address, not the answer's field
    EXPECT_EQ(entry(0, 36), 3u);
    EXPECT_EQ(entry(0, 40), 0u);
    EXPECT_EQ(entry(0, 44), 2u);
    EXPECT_EQ(name(0), "ABCDEFGHIJKLMNOP");  // 16 kept of 17
    EXPECT_EQ(f.u8(kHosts + 81), 0u);
    EXPECT_EQ(f.u8(kHosts + 80), 'a' + 15);
    EXPECT_EQ(f.u8(kHosts + 82), 1u);  // flag 2 stored as 1
    for (std::uint32_t k = 0; k < 13; ++k) EXPECT_EQ(entry(0, 84 + 4 * k), 10 + k);
    // The same host again, with other fields: nothing changes but the
    // countdown.
    main_in.push_back({answer(1, 1, "other", 0, 50), 0x0901A8C0, 41455});
    diff = test_support::GuestDiff::writable(f.memory);
    tick();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSearch + 20, 58)));
    // An answer on the broadcast socket counts when the main one has none:
    // the second entry, over the earlier cycle's bytes.
    broadcast_in.push_back({answer(4, 1, "second", 0, 0), 0x0A01A8C0, 41456});
    diff = test_support::GuestDiff::writable(f.memory);
    tick();
    {
        const std::uint32_t e = kHosts + 144;
        test_support::GuestWrites w;
        w.u32(kSearch + 20, 57).u32(kHostCount, 2);
        w.u32(e + 32, 0x0A01A8C0).u32(e + 36, 4).u32(e + 40, 0).u32(e + 44, 1);
        // The name's 17 bytes as they lie (zeros after "second"), then the
        // zero at +64; the room text likewise.
        std::vector<std::uint8_t> host(17, 0);
        for (std::size_t i = 0; i < 6; ++i) host[i] = static_cast<std::uint8_t>("second"[i]);
        w.bytes(e + 48, host).text(e + 65, "abcdefghijklmnop").u8(e + 82, 0);
        for (std::uint32_t k = 0; k < 13; ++k) w.u32(e + 84 + 4 * k, k);
        EXPECT_TRUE(diff.wrote(w));
    }
    EXPECT_EQ(name(1), "second");
    // Another type is consumed and dropped.
    main_in.push_back({{1, 0, 26}, 0x0B01A8C0, 41455});
    diff = test_support::GuestDiff::writable(f.memory);
    tick();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSearch + 20, 56)));
    EXPECT_TRUE(main_in.empty());
}

TEST_F(LanSearchTest, TheTableHoldsTwentyFiveHosts) {
    // The bytes past the table patterned: an entry stored past the 25th
    // shows.
    f.write(kHosts + 144 * 25, std::vector<std::uint8_t>(144, 0xEE));
    for (std::uint32_t i = 0; i < 26; ++i) {
        if (f.u32(kSearch + 20) == 0) f.put32(kSearch + 20, 60);
        main_in.push_back({answer(1, 1, "h" + std::to_string(i), 0, 0), 0x0001A8C0 + (i << 24), 41455});
        const std::uint32_t countdown = f.u32(kSearch + 20);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        tick();
        // The 26th host is dropped: the tick only counts down.
        if (i == 25) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSearch + 20, countdown - 1)));
        }
    }
    EXPECT_EQ(f.u32(kHostCount), 25u);
    EXPECT_EQ(entry(24, 32), 0x0001A8C0u + (24u << 24));
    EXPECT_EQ(f.read(kHosts + 144 * 25, 144), std::vector<std::uint8_t>(144, 0xEE)) << "nothing stored past the table";
}

// A datagram too short for what is read of it is dropped and counted; the
// table and the cycle's reset mark stay, and the tick goes on.
TEST_F(LanSearchTest, ShortDatagramsAreDroppedAndCounted) {
    // The drops are counted in the network module's counters.
    platform::NativeRuntimeContext context;
    platform::lan::state(context);
    struct Case {
        std::size_t bytes;
        bool dropped;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {62, true}};
    for (const Case c : cases) {
        f.put32(kSearch + 20, 40);
        f.put32(kHostCount, 3);
        f.put8(kSearch + 24, 0);
        std::vector<std::uint8_t> d = answer(1, 1, "short", 0, 0);
        d.resize(c.bytes);
        main_in.push_back({d, 0x0C01A8C0, 41455});
        const std::uint32_t dropped = platform::native_network_stats().dropped;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x430B40, kSearch, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(platform::native_network_stats().dropped - dropped, c.dropped ? 1u : 0u) << c.bytes;
        // Only the countdown: the table, its count and the reset mark stay.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSearch + 20, 39))) << c.bytes;
    }
    // 63 bytes make an entry.
    main_in.push_back({answer(1, 1, "whole", 0, 0), 0x0C01A8C0, 41455});
    tick();
    EXPECT_EQ(f.u32(kHostCount), 1u);
    EXPECT_EQ(name(0), "whole");
}

// ---- The hosting lobby's answer --------------------------------------------------------

class LanAnswerTest : public LanLobbyTest {
protected:
    const std::uint32_t packet = kObject, data = kObject + 64, player = kScratch + 0x800;
    void SetUp() override {
        LanLobbyTest::SetUp();
        f.put32(0x7D68AC, kLobby);
        f.put8(kLobby + 5, 1);
        f.put8(kLobby + 7, 1);
        f.put32(kLobby + 88, player);
        f.memory.put16(player, 0x0102);
        f.put32(player + 580, 0x0501A8C0);
        f.memory.put16(player + 584, 41455);
        f.put32(player + 588, 0x0502A8C0);
        // One player of two seats, seat setting 4.
        f.put32(kLobby + 20, 1);
        f.put32(kLobby + 24, player);
        f.put32(player + 8, 2);
        f.put32(player + 24, 2);
        for (std::uint32_t k = 0; k < 13; ++k) f.put8(0x65A7A4 + k, static_cast<std::uint8_t>(k == 3 ? 4 : 20 + k));
        text(0x7C23E0, "ABCDEFGHIJKLMNOPQRS");
        text(0x65A7B8, "room");
        query(3);
    }
    void query(std::uint32_t bytes) {
        f.write(data, {1, 0, 26});
        f.put32(packet, data);
        f.put32(packet + 4, bytes);
        f.put32(packet + 8, 64);
        f.put32(packet + 12, 2);
        f.put32(packet + 16, 0x0701A8C0);
        f.memory.put16(packet + 20, 41456);
    }
};

TEST_F(LanAnswerTest, AQueryIsAnsweredWhereItCameFrom) {
    struct Case {
        std::uint32_t state;
        std::uint8_t flag;
    };
    for (const Case c : {Case{1, 1}, Case{4, 1}, Case{5, 1}, Case{2, 0}, Case{0, 0}}) {
        sent.clear();
        query(3);
        f.put32(kLanState, c.state);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x430770, kLobby, {packet});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, 1u);
        // The query's type byte read; the answer is built in the routine's
        // own frame.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(packet + 12, 3))) << c.state;
        ASSERT_EQ(sent.size(), 1u);
        const Sent& s = sent[0];
        EXPECT_EQ(s.socket, kMainSocket);
        EXPECT_EQ(s.ip, 0x0701A8C0u);
        EXPECT_EQ(s.port, 41456u);
        ASSERT_EQ(s.bytes.size(), 63u);
        EXPECT_EQ(s.bytes[0], 0x01);  // the id on the wire
        EXPECT_EQ(s.bytes[1], 0x02);
        EXPECT_EQ(s.bytes[2], 27);
        EXPECT_EQ(std::vector<std::uint8_t>(s.bytes.begin() + 3, s.bytes.begin() + 13),
                  (std::vector<std::uint8_t>{0xC0, 0xA8, 1, 5, 0xEF, 0xA1, 0xC0, 0xA8, 2, 5}));
        EXPECT_EQ(s.bytes[13], 4u);  // free: 4 - 2 + 2
        EXPECT_EQ(s.bytes[14], 2u);  // used
        EXPECT_EQ(std::string(s.bytes.begin() + 15, s.bytes.begin() + 32), "ABCDEFGHIJKLMNOPQ");
        EXPECT_EQ(s.bytes[32], 'r');
        EXPECT_EQ(s.bytes[49], c.flag) << c.state;
        for (std::uint32_t k = 0; k < 13; ++k) EXPECT_EQ(s.bytes[50 + k], f.u8(0x65A7A4 + k));
    }
}

TEST_F(LanAnswerTest, OverfullSeatsSendTheLowByteOfTheNegativeDifference) {
    f.put32(player + 24, 9);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4307B0, packet, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(packet + 12, 3)));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[13], 0xFDu);  // 4 - 9 + 2
    EXPECT_EQ(sent[0].bytes[14], 9u);
}

// A query too short for its type byte is refused as malformed, before an
// answer is written; the receive loop drops it.
TEST_F(LanAnswerTest, AShortQueryIsRefused) {
    for (const std::uint32_t bytes : {0u, 1u, 2u}) {
        query(bytes);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_THROW(f.run(0x430770, kLobby, {packet}), platform::MalformedDatagram) << bytes;
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << bytes << ": the cursor stays";
    }
}

}  // namespace
}  // namespace velora::test::lobby_tests
