// The LAN game session's objects as translations: the network service
// object replaced and destroyed, the session object's open, registration,
// close, release and pending event, the guest object's connect step and
// join request, and the blank player record.
#include "lan_session_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_session_objects_tests {

using namespace lan_session_fixture;

class LanSessionObjectsTest : public LanSessionTest {
protected:
    std::vector<u32> freed;
    void SetUp() override {
        LanSessionTest::SetUp();
        f.drop_stand_in(0x5801A7);
        f.stand_in(0x5801A7, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            freed.push_back(c.args[0]);
            return 0u;
        });
        f.image32(0x5EA9C4, {kDeleter});
    }
};

// ---- Network service object ------------------------------------------------------

// A replacement's new service object at `n`, its host description's
// connection at `c`: no counted reference, the description on the library's
// class (its 8- and 16-byte blocks all 0x01, the connection held once, the
// counts and its own words 0) and the object's other words cleared; the
// connection an empty endpoint (no local address, an invalid public
// address, digest 0, not self, tag 1) with its one reference.
static void service_built(test_support::GuestWrites& w, u32 n, u32 c) {
    w.u32(n, 0).u32(n + 4, 0).u32(n + 8, 0).u32(n + 12, 0x627C78).bytes(n + 16, std::vector<std::uint8_t>(24, 0x01));
    w.u32(n + 40, c).bytes(n + 44, {0, 0, 0, 0}).u32(n + 48, 0);
    for (u32 i = 0; i < 13; ++i) w.u32(n + 88 + 4 * i, 0);
    for (u32 at : {140u, 144u, 148u, 152u, 156u, 160u, 164u}) w.u32(n + at, 0);
    w.u32(c, 0x5EA9C4).u32(c + 4, 1).u32(c + 8, 0).u32(c + 12, 0).u32(c + 16, 0);
    w.u32(c + 20, 0xFF00FF00).u16(c + 24, 0).u32(c + 28, 0).u8(c + 32, 0).u32(c + 36, 1);
}

TEST_F(LanSessionObjectsTest, ReplacingTwiceFreesTheFirstAndLeavesTheLatestEmpty) {
    // The two blocks each replacement takes (the object, then its
    // connection) filled, so that every byte it writes shows.
    const auto blocks_to_come = [&] {
        const u32 n = f.heap_next, c = n + TranslatedFixture::block_size(168);
        f.fill_block_to_come(n, 168);
        f.fill_block_to_come(c, 40);
        return std::pair{n, c};
    };
    const auto [n1, c1] = blocks_to_come();
    const auto made = test_support::GuestDiff::writable(f.memory);
    const auto first = f.run(0x435B90, kSession, {});
    EXPECT_EQ(first.removed, 0u);
    ASSERT_EQ(first.eax, n1);
    test_support::GuestWrites w1;
    w1.u32(kServiceWord, n1);
    service_built(w1, n1, c1);
    EXPECT_TRUE(made.wrote(w1)) << "nothing to free the first time";
    EXPECT_TRUE(freed.empty()) << "nothing to free the first time";
    for (u32 at : {0u, 4u, 8u, 140u, 144u, 148u, 152u, 156u, 160u, 164u, 48u, 88u, 136u})
        f.put32(first.eax + at, at == 0 ? 0 : 0xAAAA);
    const auto [n2, c2] = blocks_to_come();
    const auto remade = test_support::GuestDiff::writable(f.memory);
    const auto second = f.run(0x435B90, kSession, {});
    ASSERT_EQ(second.eax, n2);
    EXPECT_NE(second.eax, first.eax);
    EXPECT_EQ(freed, std::vector<u32>{first.eax});
    // The first destroyed (its description down to the library's record
    // base, its connection's last reference let go) and freed; the second
    // built as the first was.
    test_support::GuestWrites w2;
    w2.u32(kServiceWord, n2).u32(n1 + 12, 0x5EB7B8).u32(c1 + 4, 0).u32(n1 + 40, 0);
    service_built(w2, n2, c2);
    EXPECT_TRUE(remade.wrote(w2));
    EXPECT_EQ(f.calls_to(0x5802CF).size(), 2u);
    EXPECT_EQ(f.calls_to(0x5802CF)[1].args[0], 168u);
}

TEST_F(LanSessionObjectsTest, TheDestructorDropsOneReferenceAndDeletesOnlyAtZero) {
    const u32 vtable = f.bump(8);
    f.put32(vtable, kDeleter);
    for (u32 refs : {2u, 1u}) {
        deleted.clear();
        const u32 n = f.bump(168);
        f.run(0x435C70, 0, {n});
        const u32 held = f.bump(8);
        f.put32(held, vtable);
        f.put32(held + 4, refs);
        f.put32(n, held);
        // The description's own connection, its last reference held.
        const u32 connection = f.u32(n + 12 + 28);
        ASSERT_NE(connection, 0u);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x435CF0, n, {}).removed, 0u);
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), held), refs == 1 ? 1 : 0);
        // The description down to the library's record base, its connection
        // let go; the reference dropped, and forgotten only at zero.
        test_support::GuestWrites w;
        w.u32(n + 12, 0x5EB7B8).u32(connection + 4, 0).u32(n + 12 + 28, 0).u32(held + 4, refs - 1);
        if (refs == 1) w.u32(n, 0);
        EXPECT_TRUE(diff.wrote(w));
    }
}

// ---- Session object ---------------------------------------------------------------

TEST_F(LanSessionObjectsTest, ConstructionBuildsTheBaseThenTheGameSessionsClass) {
    f.stand_in(0x4545D0, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx, 0x627C08);
        return c.ecx;
    });
    // Every byte of the object at a pattern, so each written one shows.
    for (u32 i = 0; i < 176; ++i) f.put8(kSession + i, 0xA5);
    f.registers.esi = kSession;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x435B70, 0, {});
    EXPECT_EQ(r.eax, kSession);
    // The base's class replaced by the game session's; no service object.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kSession, 0x627EB8).u32(kSession + 172, 0)));
    ASSERT_EQ(f.calls_to(0x4545D0).size(), 1u);
    EXPECT_EQ(f.calls_to(0x4545D0)[0].ecx, kSession);
}

TEST_F(LanSessionObjectsTest, OpenContinuesInSlotThreeWithItsStack) {
    for (u32 reset : {0u, 1u}) {
        slot_calls.clear();
        f.put32(kSession, kClass);
        f.put32(kCurrent, 0);
        f.put32(0x77FFEC, 0);
        // The thirteen words and the word past them at 5.
        for (u32 i = 0; i < 14; ++i) f.put32(0x77FFF0 + 4 * i, 5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x435AE0, 0x1234, {reset});
        EXPECT_EQ(r.removed, 0u) << "slot 3 removes nothing";
        EXPECT_EQ(slot_calls, std::vector<u32>{3});
        EXPECT_EQ(slot_objects.back(), kSession);
        // Current, opened, and only with the byte the thirteen words at -1.
        test_support::GuestWrites w;
        w.u32(kCurrent, kSession).u32(0x77FFEC, 1);
        if (reset != 0)
            for (u32 i = 0; i < 13; ++i) w.u32(0x77FFF0 + 4 * i, 0xFFFFFFFF);
        EXPECT_TRUE(diff.wrote(w)) << reset;
        EXPECT_EQ(f.calls_to(slot_thunk(3)).back().args[0] & 0xFF, reset) << "the open's byte reaches slot 3";
    }
}

TEST_F(LanSessionObjectsTest, RegistrationFillsTheChainOnceAndResetsEveryListener) {
    const u32 listeners[] = {0x98AB70, 0x98AB00, 0x98AAE0, 0x988ED4, 0x988EFC, 0x988F1C,
                             0x988F40, 0x98A708, 0x98AAA0, 0x98A628, 0x830BEC};
    for (u32 l : listeners) f.put32(l, kClass);
    f.put32(kSession, kClass);
    f.put8(kSession + 4, 1);
    f.put8(kSession + 5, 1);
    f.put8(0x7D68BD, 1);
    const auto filled = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435D60, kSession, {}).removed, 0u);
    // The chain from the session's head through each listener's link, the
    // last link left 0; the first session claimed; the two bytes cleared
    // (the base's flag at +5 stays).
    test_support::GuestWrites chain;
    chain.u32(kSession + 12, listeners[0]);
    for (std::size_t i = 0; i + 1 < std::size(listeners); ++i) chain.u32(listeners[i] + 16, listeners[i + 1]);
    chain.u32(0x7D68B0, kSession).u8(kSession + 4, 0).u8(0x7D68BD, 0);
    EXPECT_TRUE(filled.wrote(chain));
    EXPECT_EQ(slot_objects, std::vector<u32>(std::begin(listeners), std::end(listeners)));
    // A filled chain: nothing appended, the first word kept, the bytes
    // cleared, the resets again in chain order.
    slot_objects.clear();
    f.put32(0x7D68B0, 0x7777);
    f.put8(kSession + 4, 1);
    f.put8(0x7D68BD, 1);
    const auto again = test_support::GuestDiff::writable(f.memory);
    f.run(0x435D60, kSession, {});
    EXPECT_TRUE(again.wrote(test_support::GuestWrites().u8(kSession + 4, 0).u8(0x7D68BD, 0)));
    EXPECT_EQ(slot_objects.size(), 11u);
}

TEST_F(LanSessionObjectsTest, LeaveAndFullClose) {
    f.put32(kSession, kClass);
    // A leave (only the low byte counts): the argument slot cleared and the
    // base's leave continues; the close's bytes hold other values so that
    // each write shows.
    f.stand_in(0x453D20, 4);
    f.put8(0x7D68BF, 1);
    f.put8(0x7D68BD, 1);
    const auto left = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x435E80, kSession, {0x5500});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(left.wrote(test_support::GuestWrites().u8(0x7D68BF, 0)));
    ASSERT_EQ(f.calls_to(0x453D20).size(), 1u);
    EXPECT_EQ(f.calls_to(0x453D20)[0].args[0], 0u);
    EXPECT_EQ(f.calls_to(0x453D20)[0].ecx, kSession);
    EXPECT_TRUE(freed.empty());
    // A full close with +5 = 0: no slot before the release; the release
    // clears the words that name the session and destroys its service
    // object (its description down to the library's record base, its
    // connection's last reference let go) and frees it.
    const u32 service = f.run(0x435B90, kSession, {}).eax;
    const u32 connection = f.u32(service + 12 + 28);
    ASSERT_NE(connection, 0u);
    f.put32(kCurrent, kSession);
    f.put32(0x7D68B0, kSession);
    const auto closed = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x435E80, kSession, {1});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(slot_calls.empty());
    test_support::GuestWrites w;
    w.u8(0x7D68BF, 1).u8(kSession + 4, 1).u8(0x7D68BD, 0).u32(kCurrent, 0).u32(0x7D68B0, 0).u32(kSession + 172, 0);
    w.u32(service + 12, 0x5EB7B8).u32(connection + 4, 0).u32(service + 12 + 28, 0);
    EXPECT_TRUE(closed.wrote(w));
    EXPECT_EQ(freed, std::vector<u32>{service});
    // With +5 set, slot 5 first; another current session stays current,
    // and another first session stays first.
    f.put8(kSession + 5, 1);
    f.put8(kSession + 4, 0);
    f.put8(0x7D68BF, 0);
    f.put8(0x7D68BD, 1);
    f.put32(kCurrent, 0x988DC8);
    f.put32(0x7D68B0, 0x988DC8);
    const auto other = test_support::GuestDiff::writable(f.memory);
    f.run(0x435E80, kSession, {1});
    EXPECT_EQ(slot_calls, std::vector<u32>{5});
    EXPECT_TRUE(other.wrote(test_support::GuestWrites().u8(0x7D68BF, 1).u8(kSession + 4, 1).u8(0x7D68BD, 0)));
}

TEST_F(LanSessionObjectsTest, PendingEventWhileClosingAndOtherwise) {
    f.stand_in(0x453CD0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.ecx + 0x100; });
    f.put8(kSession + 4, 1);
    f.put32(0x98A708 + 4, 9);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435EC0, kSession, {}).eax, 0u) << "closing, the closing listener's event is empty";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the query writes nothing";
    f.put32(0x988F00, 3);
    EXPECT_EQ(f.run(0x435EC0, kSession, {}).eax, 0x988F00u);
    EXPECT_TRUE(f.calls_to(0x453CD0).empty());
    f.put8(kSession + 4, 0);
    EXPECT_EQ(f.run(0x435EC0, kSession, {}).eax, kSession + 0x100);
}

TEST_F(LanSessionObjectsTest, MakingCurrentPublishesOrArms) {
    f.stand_in(0x431850, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x4242u; });
    const auto published = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435EE0, 0x988DC8, {}).eax, 0x4242u);
    EXPECT_TRUE(published.wrote(test_support::GuestWrites().u32(kCurrent, 0x988DC8)));
    EXPECT_EQ(f.calls_to(0x431850)[0].ecx, 0x988ED4u);
    // The listener's words and its event record hold other values, so each
    // word it is given shows.
    f.put32(0x988F34, 9);
    f.put32(0x988F3C, 0x3C3C3C3C);
    f.put32(0x988F20, 0x20202020);
    f.put32(0x988F24, 0x24242424);
    f.put32(0x988F28, 0);
    f.put32(0x988F2C, 0x2C2C2C2C);
    const auto armed = test_support::GuestDiff::writable(f.memory);
    f.run(0x435EF0, kSession, {});
    // Current; the listener's +24 cleared and +32 set; its event record
    // {1, 0, -1}.
    EXPECT_TRUE(armed.wrote(test_support::GuestWrites()
                                .u32(kCurrent, kSession)
                                .u32(0x988F34, 0)
                                .u32(0x988F3C, 1)
                                .u32(0x988F20, 1)
                                .u32(0x988F24, 0)
                                .u32(0x988F28, 0xFFFFFFFF)));
}

// ---- Guest object ------------------------------------------------------------------

TEST_F(LanSessionObjectsTest, GuestConstructionAndClose) {
    // The object's 40 bytes at a pattern, so each written one shows.
    for (u32 i = 0; i < 40; ++i) f.put8(kGuest + i, 0xA5);
    f.registers.esi = kGuest;
    const auto built = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4355D0, 0, {}).eax, kGuest);
    // The guest's class over the listener's; the event record reset, no
    // link, idle, inactive, no handle; the join wait's counter and the host
    // index not set.
    EXPECT_TRUE(built.wrote(test_support::GuestWrites()
                                .u32(kGuest, 0x627EA4)
                                .u32(kGuest + 4, 0)
                                .u32(kGuest + 8, 0)
                                .u32(kGuest + 12, 0xFFFFFFFF)
                                .u32(kGuest + 16, 0)
                                .u32(kGuest + 20, 0)
                                .u8(kGuest + 32, 0)
                                .u32(kGuest + 36, 0)));
    f.put32(kGuest + 20, 6);
    f.put32(kGuest + 28, 3);
    f.put32(kGuest + 36, 0x5150);
    f.put8(kGuest + 32, 1);
    f.put32(kGuest + 4, 7);
    f.put32(kGuest + 8, 9);
    f.put32(kGuest + 12, 5);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4355F0, kGuest, {});
    // The join byte, the stage and the whole event; the host index and a
    // pending handle stay.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(kGuest + 32, 0)
                               .u32(kGuest + 20, 0)
                               .u32(kGuest + 4, 0)
                               .u32(kGuest + 8, 0)
                               .u32(kGuest + 12, 0xFFFFFFFF)));
}

TEST_F(LanSessionObjectsTest, ConnectFromTheTableNeverTouchesTheServiceObject) {
    for (u32 i : {0u, 2u}) {
        const u32 e = kHosts + 144 * i;
        for (u32 w = 0; w < 6; ++w) f.put32(e + 8 + 4 * w, 0x100 * (i + 1) + w);
        f.put32(e + 32, 0x0A000001 + i);
        f.put32(kGuest + 28, i);
        f.put32(kGuest + 4, 9);
        f.put32(kGuest + 8, 9);
        f.put32(kGuest + 12, 5);
        f.put32(kGuest + 20, 6);
        f.put32(0x7D6898, 0xFFFFFFFF);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4359F0, kGuest, {});
        // The target host's identity, address and port, busy over the whole
        // event and the table stage: nothing of the service object, no
        // handle.
        test_support::GuestWrites want;
        for (u32 w = 0; w < 6; ++w) want.u32(0x7DCBC8 + 4 * w, 0x100 * (i + 1) + w);
        want.u32(0x7D689C, 0x0A000001 + i).u32(0x7D6898, 41455);
        want.u32(kGuest + 4, 1).u32(kGuest + 8, 0).u32(kGuest + 12, 0xFFFFFFFF).u32(kGuest + 20, 2);
        EXPECT_TRUE(diff.wrote(want)) << i;
        EXPECT_TRUE(f.calls.empty());
    }
}

TEST_F(LanSessionObjectsTest, AnIndexPastTheTableIsRefusedAsARefusedLookup) {
    f.put32(0x7DCBC8, 0x1111);
    f.put32(0x7D689C, 0x2222);
    f.put32(kGuest + 28, 25);
    // The event and the stage hold other values throughout, so each of
    // their words shows whole.
    f.put32(kGuest + 4, 0xA5A5A5A5);
    f.put32(kGuest + 8, 0xB6B6B6B6);
    f.put32(kGuest + 12, 0xC7C7C7C7);
    f.put32(kGuest + 20, 0xD8D8D8D8);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4359F0, kGuest, {});
    // The event as a refused lookup's and the lookup stage; not the target
    // host's identity or address, its port or anything else.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kGuest + 4, 7)
                               .u32(kGuest + 8, 15)
                               .u32(kGuest + 12, 0xFFFFFFFF)
                               .u32(kGuest + 20, 1)));
}

TEST_F(LanSessionObjectsTest, ALookupWithEveryHandleBusyEndsRefused) {
    // A service object whose library client answers a service-5 context
    // over a call channel whose ten handles are all in use.
    const u32 n = f.bump(168), channel = f.bump(128), context = f.bump(8);
    for (u32 i = 0; i < 10; ++i) f.put32(channel + 4 + 12 * i, 1);
    f.put32(context, channel);
    f.put32(n + 140, 0x5151);
    f.put32(kServiceWord, n);
    f.stand_in(0x526670, 0, [&](TranslatedFixture&, const PcRaceCall&) { return context; });
    f.put32(kGuest + 28, 0xFFFFFFFF);
    f.put32(kGuest + 36, 0x5151);  // a handle the refused lookup replaces by none
    // The lookup's 8 bytes, distinct so that each shows in the stream.
    const std::vector<std::uint8_t> asked = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    f.write(0x989328, asked);
    // The request's typed stream grows through the library's allocation
    // (a stand-in handing out heap blocks): storage of 0, then 1, 2, 4, 8
    // and 16 bytes, each growth copying the bytes in use and the old one
    // released (a stand-in). Those blocks filled, so each byte the stream
    // leaves in one shows.
    const u32 heap = f.heap_next;
    const u32 storage[5] = {heap, heap + 16, heap + 32, heap + 48, heap + 64};
    const u32 sizes[5] = {1, 2, 4, 8, 16};
    for (u32 i = 0; i < 5; ++i) f.fill_block_to_come(storage[i], sizes[i]);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4359F0, kGuest, {});
    ASSERT_EQ(f.calls_to(0x526670).size(), 1u);
    EXPECT_EQ(f.calls_to(0x526670)[0].ecx, 0x5151u);
    // The stream, bit by bit from bit 0: the typed bit 1; tag 3 and the
    // byte 0; tag 19, tag 8 and the length 8; the 8 bytes. Each storage
    // holds what the stream held when it outgrew it: 0x07 (the typed bit
    // and tag 3); then 07 00 (the byte 0); 07 C0 44 (tags 19 and 8); 07 C0
    // 44 08 00 00 00 (the length); then the 8 bytes after them.
    std::vector<std::uint8_t> whole = {0x07, 0xC0, 0x44, 0x08, 0, 0, 0};
    whole.insert(whole.end(), asked.begin(), asked.end());
    test_support::GuestWrites w;
    w.bytes(storage[0], {0x07}).bytes(storage[1], {0x07, 0}).bytes(storage[2], {0x07, 0xC0, 0x44});
    w.bytes(storage[3], {0x07, 0xC0, 0x44, 0x08, 0, 0, 0}).bytes(storage[4], whole);
    // The service context kept, the submission's status (no handle free),
    // no handle; the event a refused lookup's, the lookup stage.
    w.u32(n + 4, context).u32(context + 4, 1).u32(kGuest + 36, 0);
    w.u32(kGuest + 4, 7).u32(kGuest + 8, 15).u32(kGuest + 12, 0xFFFFFFFF).u32(kGuest + 20, 1);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(LanSessionObjectsTest, ALookupWithAFreeHandleKeepsItAndGoesOn) {
    // The same service object, its channel's first handle busy, the second
    // free, over a sending connection that takes the request: the lookup
    // holds the second handle and is posted as begun.
    const u32 n = f.bump(168), channel = f.bump(128), context = f.bump(8);
    const u32 connection = f.bump(8), table = f.bump(16);
    f.put32(channel + 4, 1);
    f.put32(table + 8, kSlotPair);
    f.put32(connection, table);
    f.put32(channel + 124, connection);
    f.stand_in(kSlotPair, 8, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
    f.image32(0x60822C, {kDeleter});
    f.put32(context, channel);
    f.put32(n + 140, 0x5151);
    f.put32(kServiceWord, n);
    f.stand_in(0x526670, 0, [&](TranslatedFixture&, const PcRaceCall&) { return context; });
    f.put32(kGuest + 28, 0xFFFFFFFF);
    f.put32(kGuest + 36, 0xCCCC);
    f.run(0x4359F0, kGuest, {});
    EXPECT_EQ(f.u32(context + 4), 0u) << "the submission's status";
    EXPECT_EQ(f.u32(channel + 4 + 12), 1u) << "the second handle taken";
    EXPECT_EQ(f.u32(kGuest + 36), channel + 4 + 12);
    EXPECT_EQ(f.u32(kGuest + 4), 1u);
    EXPECT_EQ(f.u32(kGuest + 8), 0u);
    EXPECT_EQ(f.u32(kGuest + 20), 1u);
}

TEST_F(LanSessionObjectsTest, JoinRequestStartsTheGuestEitherWay) {
    f.put32(kGuest, kClass);
    f.put8(0x98A700, 1);
    // The active flag's neighbours at a pattern, so a flag written wide shows.
    for (u32 i = 33; i < 36; ++i) f.put8(kGuest + i, 0xA5);
    const auto started = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x435F20, 0x988DC8, {0xFFFFFFFF, 1});
    EXPECT_EQ(r.removed, 8u);
    // The host index, current, active, the byte cleared; the join target
    // word untouched.
    EXPECT_TRUE(started.wrote(test_support::GuestWrites()
                                  .u32(kGuest + 28, 0xFFFFFFFF)
                                  .u32(kCurrent, 0x988DC8)
                                  .u8(kGuest + 32, 1)
                                  .u8(0x98A700, 0)));
    EXPECT_EQ(slot_calls, std::vector<u32>{3});
    slot_calls.clear();
    f.put8(0x98A700, 1);
    const auto targeted = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x435F20, kSession, {4, 0});
    EXPECT_EQ(r.removed, 8u);
    // The join target names the guest.
    EXPECT_TRUE(targeted.wrote(test_support::GuestWrites()
                                   .u32(kGuest + 28, 4)
                                   .u32(kCurrent, kSession)
                                   .u8(kGuest + 32, 0)
                                   .u8(0x98A700, 0)
                                   .u32(0x830C08, kGuest)));
    EXPECT_EQ(slot_calls, std::vector<u32>{3});
    EXPECT_EQ(slot_objects.back(), kGuest);
}

// ---- Player record ------------------------------------------------------------------

TEST_F(LanSessionObjectsTest, ABlankPlayerRecordOnTheStackGetsItsOwnWriter) {
    const u32 r = f.bump(2160);
    for (u32 i = 0; i < 2160; ++i) f.put8(r + i, 0xAA);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x433270, r, {}).eax, r);
    EXPECT_EQ(r + 684 + 1304 + 36, r + 2024);
    // The player's id, its four entries' ids, the four ids asked about and
    // the port; the writer over its own buffer, empty, and the count of
    // queued lengths. The state, the slot count, the addresses and every
    // other byte keep the fill.
    test_support::GuestWrites w;
    for (u32 at : {0u, 72u, 208u, 344u, 480u, 612u, 614u, 616u, 618u}) w.u16(r + at, 0);
    w.u16(r + 584, 41455);
    w.u32(r + 664, 0x627C48).u32(r + 668, r + 684).u32(r + 672, 0).u32(r + 676, 1304).u32(r + 680, 0);
    w.u32(r + 2024, 0);
    EXPECT_TRUE(diff.wrote(w));
}

}  // namespace lan_session_objects_tests
}  // namespace velora::test
