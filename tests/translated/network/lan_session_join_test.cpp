// The LAN guest's update and the listener's join frame as translations: the
// host lookup's reply read into a host reply object and the address chosen,
// the three error details, the move to the join, the player record made for
// the host, the wait with its 601st-frame timeout and the scan of the host
// table.
#include "lan_session_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_session_join_tests {

using namespace lan_session_fixture;

// The host reply's class and a stand-in for its read; the library's
// stream class.
constexpr u32 kHostReplyClass = 0x627FB0, kReplyRead = kReplyReadThunk, kStreamClass = 0x5EA4E4;

class LanSessionJoinTest : public LanSessionTest {
protected:
    u32 service = 0, handle = 0, host_address = 0, local_address = 0, client = 0, list_data = 0;
    bool reply_read = true;
    std::uint8_t reply_flag = 1, first_count = 2, second_count = 0;
    u32 host_ip = 0x0A000002, local_ip = 0x0A000009, listed_ip = 0xC0A80005;
    u32 list_count = 1;

    // A counted object of `bytes` with the test deleter.
    u32 counted(u32 bytes, u32 refs) {
        const u32 vtable = f.bump(8);
        f.put32(vtable, kDeleter);
        const u32 o = f.bump(bytes);
        f.put32(o, vtable);
        f.put32(o + 4, refs);
        return o;
    }

    // The lookup's reply stream.
    u32 reply = 0;

    // A typed field appended to a library stream.
    void typed_field(u32 stream, u32 tag, u32 value, u32 bits) {
        f.run(0x523CD0, stream, {tag});
        const u32 source = f.bump(4);
        f.put32(source, value);
        f.run(0x5236E0, stream, {source, bits});
    }

    void SetUp() override {
        LanSessionTest::SetUp();
        f.image32(0x5EA9C4, {kDeleter});
        f.image32(kStreamClass, {kDeleter});
        f.stand_in(0x58171F, 0);
        service = f.bump(168);
        f.put32(kServiceWord, service);
        f.put32(service + 4, f.bump(8));
        f.put32(f.u32(service + 4) + 4, 77);
        client = f.bump(64);
        local_address = counted(32, 3);
        f.put32(client + 44, local_address);
        f.put32(service + 8, client);
        host_address = counted(32, 3);
        list_data = f.bump(16);
        handle = f.bump(8);
        f.put32(handle, 2);
        // The host reply's read (slot 1 of its class) fills it as the
        // description's reader would.
        f.image32(kHostReplyClass, {kDeleter, kReplyRead});
        f.stand_in(kReplyRead, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 0x51u);
            EXPECT_EQ(c.args[1], reply);
            const u32 reply = c.ecx;
            x.put8(reply + 132, reply_flag);
            x.put8(reply + 4 + 32, first_count);
            x.put8(reply + 4 + 34, second_count);
            for (u32 i = 0; i < 24; ++i) x.put8(reply + 8 + i, static_cast<std::uint8_t>(0x40 + i));
            x.put32(reply + 4 + 28, host_address);
            x.put32(host_address + 8, list_data);
            x.put32(host_address + 12, 4);
            x.put32(host_address + 16, list_count);
            x.put32(host_address + 20, host_ip);
            x.put32(list_data, listed_ip);
            x.put32(local_address + 20, local_ip);
            // The stream's reference the reader took for this read goes back.
            x.put32(c.args[1] + 4, x.u32(c.args[1] + 4) - 1);
            return 1u;
        });
        f.put32(kGuest, kClass);
        f.put32(kGuest + 20, 1);
        f.put32(kGuest + 36, handle);
        f.put8(kGuest + 32, 1);
    }
    // Before a run: the lookup's reply there to be read (status 0, kind 1
    // and a value for the host reply), or a handle without one.
    void offer_reply() {
        if (!reply_read) return;
        reply = f.bump(36);
        f.run(0x523A50, reply, {0, 1});
        typed_field(reply, 8, 0, 32);
        typed_field(reply, 3, 1, 8);
        typed_field(reply, 8, 0x51, 32);
        f.put32(reply + 4, 1);  // held by the handle
        f.put32(handle + 4, reply);
        f.calls.clear();
        deleted.clear();
    }
    void expect_event(u32 at, u32 code, u32 detail) {
        EXPECT_EQ(f.u32(at), code);
        EXPECT_EQ(f.u32(at + 4), detail);
        EXPECT_EQ(f.u32(at + 8), 0xFFFFFFFFu);
    }
    // After every reply: the handle released with the stream it held (the
    // reply object's destruction shows in the references it drops).
    void expect_reply_done() {
        EXPECT_EQ(f.u32(kGuest + 36), 0u);
        EXPECT_EQ(f.u32(handle), 0u);
        EXPECT_EQ(f.u32(handle + 4), 0u);
        if (reply_read) {
            EXPECT_EQ(std::count(deleted.begin(), deleted.end(), reply), 1) << "the last reference dropped";
        }
    }
};

// ---- Guest update ---------------------------------------------------------------------

TEST_F(LanSessionJoinTest, WaitingForTheLookup) {
    f.put32(handle, 1);
    auto waited = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435600, kGuest, {}).eax, 1u) << "the status while it is not 2";
    EXPECT_TRUE(waited.wrote(test_support::GuestWrites()));
    f.put32(kGuest + 36, 0);
    waited = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435600, kGuest, {}).eax, 0u);
    EXPECT_TRUE(waited.wrote(test_support::GuestWrites())) << "no reply read, the handle kept";
    f.put32(kGuest + 20, 2);
    waited = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x435600, kGuest, {}).eax, 0u);
    EXPECT_TRUE(waited.wrote(test_support::GuestWrites().u32(kGuest + 20, 5))) << "state 2 moves on and does nothing else";
    EXPECT_TRUE(f.calls_to(0x453DF0).empty());
}

TEST_F(LanSessionJoinTest, TheReplyChoosesTheAddressToJoin) {
    struct Case {
        const char* name;
        u32 local, want;
    };
    const Case cases[] = {{"different addresses: the host's", 0x0A000009, 0x0A000002},
                          {"equal addresses: the list's first", 0x0A000002, 0xC0A80005}};
    for (const Case& c : cases) {
        SetUp();
        local_ip = c.local;
        f.put32(0x7D6898, 0xFFFFFFFF);
        offer_reply();
        f.run(0x435600, kGuest, {});
        EXPECT_EQ(f.u32(0x7D689C), c.want) << c.name;
        EXPECT_EQ(f.read(0x7D6898, 4), (std::vector<std::uint8_t>{0xEF, 0xA1, 0, 0})) << c.name;
        EXPECT_EQ(f.u32(kGuest + 20), 2u) << c.name;
        for (u32 i = 0; i < 24; ++i) EXPECT_EQ(f.u8(0x7DCBC8 + i), 0x40 + i) << c.name;
        EXPECT_EQ(f.u32(0x7D68D8), 0u) << c.name;
        // The references taken are given back; the reply's own goes with it.
        EXPECT_EQ(f.u32(host_address + 4), 2u) << c.name;
        EXPECT_EQ(f.u32(local_address + 4), 3u) << c.name;
        expect_reply_done();
        f.calls.clear();
    }
}

TEST_F(LanSessionJoinTest, ErrorsOfTheReply) {
    struct Case {
        const char* name;
        bool read;
        std::uint8_t flag, first, second;
        u32 ask, list;
        u32 detail;
    };
    const Case cases[] = {
        {"not read", false, 1, 2, 0, 0, 1, 9},
        {"read without its flag", true, 0, 2, 0, 0, 1, 13},
        {"no place, the second count not asked", true, 1, 0, 3, 0, 1, 5},
        {"no place in either count", true, 1, 0, 0, 1, 1, 5},
        {"an empty address list", true, 1, 1, 0, 0, 0, 9},
    };
    for (const Case& c : cases) {
        SetUp();
        reply_read = c.read;
        reply_flag = c.flag;
        first_count = c.first;
        second_count = c.second;
        slot_answer[4] = c.ask;
        list_count = c.list;
        f.put32(0x7DCBC8, 0x1234);
        offer_reply();
        f.run(0x435600, kGuest, {});
        expect_event(kGuest + 4, 7, c.detail);
        EXPECT_EQ(f.u32(0x7D68D8), 32u) << c.name;
        EXPECT_EQ(f.u32(kGuest + 20), 1u) << c.name;
        if (c.detail != 9 || !c.read) {
            EXPECT_EQ(f.u32(0x7DCBC8), 0x1234u) << "identity only on success: " << c.name;
        }
        expect_reply_done();
        if (!c.read) {
            ASSERT_EQ(f.calls_to(0x58171F).size(), 1u);
            const PcRaceCall m = f.calls_to(0x58171F)[0];
            EXPECT_EQ(m.args[1], 4u);
            EXPECT_EQ(m.args[2], 0x627D4Cu);
            EXPECT_EQ(m.args[3], 77u) << "the context's status word";
        }
        f.calls.clear();
    }
}

TEST_F(LanSessionJoinTest, TheSecondCountCountsWhenSlotFourAsksForIt) {
    first_count = 0;
    second_count = 2;
    slot_answer[4] = 1;
    offer_reply();
    f.run(0x435600, kGuest, {});
    EXPECT_EQ(f.u32(kGuest + 20), 2u);
    EXPECT_EQ(f.u32(kGuest + 4), 0u);
}

// ---- Join frame -----------------------------------------------------------------------

class LanSessionJoinFrameTest : public LanSessionTest {
protected:
    u32 s = 0x988DC8;
    u32 joined = 0;
    u32 free_player = LanSessionTest::player(1);
    u32 owner_mode = 7;
    void SetUp() override {
        LanSessionTest::SetUp();
        session(s, {}, 0);
        f.stand_in(0x453DF0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return free_player; });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xEF00000u; });
        f.stand_in(0x442EF0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return owner_mode; });
        f.stand_in(0x48FF00, 4);
        f.put32(kGuest, kClass);
    }
    u32 lobby_state() const { return f.calls_to(0x48FF00).empty() ? 0 : f.calls_to(0x48FF00).back().args[0]; }
};

TEST_F(LanSessionJoinFrameTest, StateFiveMakesTheHostsPlayerRecord) {
    f.put32(0x7D689C, 0x0A0000FE);
    f.put32(0x7D6898, 0x1234A1EF);
    f.put32(free_player + 588, 0x5555);
    f.put32(kGuest + 20, 5);
    f.put32(kGuest + 24, 0x77);  // the wait's counter, which the state starts
    const auto five = test_support::GuestDiff::writable(f.memory);
    f.run(0x435600, kGuest, {});
    EXPECT_EQ(slot_calls, std::vector<u32>{7});
    EXPECT_EQ(f.calls_to(slot_thunk(7))[0].args[0], 0u);
    // The host's record: its address and port (the port's high half 0 as
    // it was), the second address left; the session's host; the wait begun.
    EXPECT_TRUE(five.wrote(test_support::GuestWrites()
                               .u32(free_player + 580, 0x0A0000FE)
                               .u16(free_player + 584, 0xA1EF)
                               .u32(s + 92, free_player)
                               .u32(kGuest + 20, 6)
                               .u32(kGuest + 24, 0)));
    EXPECT_EQ(f.u16(free_player + 586), 0);
}

TEST_F(LanSessionJoinFrameTest, NoFreePlayerRecordFailsTheJoin) {
    free_player = 0;
    f.put32(kGuest + 20, 5);
    f.put32(s + 92, 0x4444);
    const auto failed = test_support::GuestDiff::writable(f.memory);
    f.run(0x491CD0, kGuest, {});
    // The failure event {7, 9, -1}, the guest's event record reset and its
    // state 0; nothing built (the session's host word left).
    EXPECT_TRUE(failed.wrote(test_support::GuestWrites()
                                 .u32(kEvent, 7)
                                 .u32(kEvent + 4, 9)
                                 .u32(kEvent + 8, 0xFFFFFFFF)
                                 .u32(kGuest + 12, 0xFFFFFFFF)
                                 .u32(kGuest + 20, 0)));
}

TEST_F(LanSessionJoinFrameTest, TheWaitEndsJoinedFailedOrOnThe601stFrame) {
    // Joined: the session's object reports it (and wins over a failure).
    const u32 own = f.bump(16);
    f.put32(s + 88, own);
    f.put32(own + 8, 1);
    f.put32(kEvent, 5);
    f.put32(kGuest + 20, 6);
    f.put32(kGuest + 4, 3);
    f.run(0x435600, kGuest, {});
    EXPECT_EQ(f.u32(kGuest + 20), 7u);
    EXPECT_EQ(f.u32(kGuest + 4), 0u);
    EXPECT_EQ(f.u8(kGuest + 32), 0) << "the guest goes inactive in the same update";
    // A global code of 1 does not stop the wait; 2 and a negative one do.
    f.put32(own + 8, 0);
    for (u32 code : {1u, 2u, 0xFFFFFFF0u}) {
        f.put32(kEvent, code);
        f.put32(kGuest + 20, 6);
        f.put32(kGuest + 24, 0);
        f.run(0x491CD0, kGuest, {});
        EXPECT_EQ(f.u32(kGuest + 20), code == 1 ? 6u : 0u) << code;
        EXPECT_EQ(f.u32(kEvent), code) << "left for its owner";
    }
    // The 600th update waits, the 601st times out.
    f.put32(kEvent, 0);
    f.put32(kGuest + 20, 6);
    f.put32(kGuest + 24, 599);
    f.put32(0x659930, 0);
    f.run(0x491CD0, kGuest, {});
    EXPECT_EQ(f.u32(kGuest + 20), 6u);
    EXPECT_TRUE(f.calls_to(0x442EF0).empty());
    f.run(0x491CD0, kGuest, {});
    EXPECT_EQ(f.u32(kGuest + 20), 0u);
    EXPECT_EQ(f.calls_to(0x442EF0).size(), 1u);
    EXPECT_EQ(f.calls_to(0x442EF0)[0].ecx, 0xEF00000u);
}

TEST_F(LanSessionJoinFrameTest, TheTimeoutScansTheHostTableOrFails) {
    struct Case {
        const char* name;
        u32 mode, word, count;
        std::int32_t cursor;
        std::vector<u32> usable;
        std::int32_t cursor_after;
        u32 state, found, index;
    };
    const Case cases[] = {
        {"the next usable host", 7, 0, 5, 0, {3}, 3, 33, 5, 3},
        {"from the last entry nothing", 7, 0, 5, 4, {1}, 5, 34, 0, 0},
        {"a cursor past the count", 7, 0, 5, 6, {}, 7, 34, 0, 0},
        {"a count past the table stops at 25", 7, 0, 40, 23, {}, 25, 34, 0, 0},
        {"outside the game state", 6, 0, 5, 0, {3}, 0, 0, 0, 0},
        {"the game word set", 7, 1, 5, 0, {3}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        f.calls.clear();
        owner_mode = c.mode;
        f.put32(0x68C81C, c.word);
        f.put32(0x659930, c.count);
        f.put32(0x659934, static_cast<u32>(c.cursor));
        f.put32(0x659938, 0x99);
        f.put32(0x65993C, 0x99);
        for (u32 i : c.usable) f.put32(kHosts + 144 * i + 36, 1);
        f.put32(kGuest + 20, 6);
        f.put32(kGuest + 24, 600);
        const auto timed_out = test_support::GuestDiff::writable(f.memory);
        f.run(0x491CD0, kGuest, {});
        // Either way the wait counted, the guest's event record reset and
        // its state 0; a failure the event {7, 9, -1}, the cursor left; a
        // scan the cursor, the found word and its index.
        test_support::GuestWrites w;
        w.u32(kGuest + 24, 601).u32(kGuest + 12, 0xFFFFFFFF).u32(kGuest + 20, 0);
        if (c.state == 0) {
            w.u32(kEvent, 7).u32(kEvent + 4, 9).u32(kEvent + 8, 0xFFFFFFFF);
            EXPECT_TRUE(f.calls_to(0x48FF00).empty()) << c.name;
        } else {
            w.u32(0x659934, static_cast<u32>(c.cursor_after)).u32(0x659938, c.found).u32(0x65993C, c.index);
            EXPECT_EQ(lobby_state(), c.state) << c.name;
        }
        EXPECT_TRUE(timed_out.wrote(w)) << c.name;
    }
}

}  // namespace lan_session_join_tests
}  // namespace velora::test
