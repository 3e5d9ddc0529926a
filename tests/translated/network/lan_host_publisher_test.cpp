// The host's publisher over the scripted library: the host open's limits,
// the creation (submitted, accepted, refused, abandoned, left unread), the
// update checks while advertising and the close; the settings refresh and
// its slots, and the create and update steps' announcement record.
#include "lan_announce_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_host_publisher_tests {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

constexpr u32 P = kAnnPublisher;

class LanHostPublisherTest : public LanAnnounceTest {
protected:
    void SetUp() override {
        LanAnnounceTest::SetUp();
        for (const u32 format : {0x627CE8u, 0x627CBCu, 0x627C84u, 0x625DF8u}) f.image(format, {0});
        f.stand_in(0x580265, 0);
        f.stand_in(0x45AC10, 0, [this](TranslatedFixture&, const PcRaceCall&) { return client; });
        f.put32(P, 0x627C6C);
        f.put32(P + 12, 0xFFFFFFFF);
        race(6, 2);
        put_text(kAnnHostName, "Host");
        put_text(kAnnRoomText, "Room");
        f.put8(0x830C40, 1);
        f.put8(0x830C38, 1);
        f.put8(kAnnGameSession + 7, 1);
    }
    void race(u32 max, u32 priv) {
        for (u32 i = 0; i < 13; ++i) f.put8(kAnnRaceSettings + i, static_cast<std::uint8_t>(10 + i));
        f.put8(0x65A7B1, static_cast<std::uint8_t>(max));
        f.put8(0x65A7B2, static_cast<std::uint8_t>(priv));
    }
    // A new context and an idle publisher of a session not started.
    void fresh() {
        for (u32 at = 4; at < 40; at += 4) f.put32(P + at, 0);
        f.put32(P + 12, 0xFFFFFFFF);
        f.put8(kAnnGameSession + 5, 0);
        f.put32(kAnnGameSession + 20, 0);
        submits = 0;
        make_context();
    }
    u32 setting(u32 at) const { return f.u32(kAnnSettings + at); }
    std::vector<u32> record(u32 at) const { return {f.u32(at + 4), f.u32(at + 8), f.u32(at + 12)}; }
    // The channel's first slot: the handle of the first request.
    u32 handle(u32 i = 0) const { return channel + 4 + 12 * i; }
    void frame() { f.run(0x4313C0, P, {}); }
    // The publisher advertising a started, hosting session after its
    // accepted create.
    void advertise() {
        f.run(0x431B10, 0, {1});
        frame();
        ASSERT_EQ(f.u32(P + 20), handle());
        answer(handle(), 0);
        frame();
        ASSERT_EQ(f.u8(P + 36), 1u);
        ASSERT_EQ(f.u8(kAnnGameSession + 5), 1u);
        // The host player the start made keeps the connection class the
        // create step published (1: none).
        ASSERT_NE(f.u32(kAnnGameSession + 92), 0u);
        f.put32(f.u32(kAnnGameSession + 92) + 592, 1);
        f.put32(P + 28, 0);
    }
};

// ---- Host open ------------------------------------------------------------------------

TEST_F(LanHostPublisherTest, HostOpenLimits) {
    struct Case {
        u32 max, priv, flag;
        u32 max_after, priv_after;
    };
    for (const Case c : {Case{1, 0, 1, 2, 0}, Case{4, 5, 1, 4, 3}, Case{4, 2, 1, 4, 2}, Case{5, 0, 0, 5, 0},
                         Case{0x80, 0, 1, 2, 0}, Case{3, 2, 1, 3, 2}}) {
        race(c.max, c.priv);
        f.put32(kAnnSettings + 8, 9);
        f.put32(kAnnSettings + 12, 9);
        f.put8(kAnnSettings + 16, 9);
        f.put32(P + 4, 7);
        f.put32(P + 32, 55);
        const auto r = f.run(0x431B10, 0, {c.flag});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(setting(0), c.max_after) << c.max << " " << c.priv;
        EXPECT_EQ(setting(4), c.priv_after) << c.max << " " << c.priv;
        EXPECT_EQ(setting(8), 0u);
        EXPECT_EQ(setting(12), 0u);
        EXPECT_EQ(f.u8(kAnnSettings + 16), 0u);
        EXPECT_EQ(f.u32(kAnnCurrent), kAnnGameSession);
        EXPECT_EQ(record(P), (std::vector<u32>{1, 0, 0xFFFFFFFF}));
        EXPECT_EQ(f.u32(P + 32), 0u);
        EXPECT_EQ(text_at(kAnnSettings + 72, 16), "Room");
    }
}

// ---- Creation ----------------------------------------------------------------------------

TEST_F(LanHostPublisherTest, CreationTable) {
    struct Case {
        const char* name;
        u32 status;          // the create reply's status (none: 0xFF)
        bool started_before; // the session started before the reply is read
        std::vector<u32> record_after;
        u32 advertised, request_after;
    };
    const Case cases[] = {
        {"accepted", 0, false, {0, 0, 0xFFFFFFFF}, 1, 0},
        {"refused", 904, false, {2, 11, 0xFFFFFFFF}, 0, 0},
        {"left unread once started", 0, true, {1, 0, 0xFFFFFFFF}, 0, 1},
    };
    for (const Case& c : cases) {
        fresh();
        f.run(0x431B10, 0, {1});
        // Not ready: nothing submitted, the frames counted.
        state = 1;
        frame();
        EXPECT_EQ(f.u32(P + 20), 0u) << c.name;
        EXPECT_EQ(f.u32(P + 32), 1u) << c.name;
        EXPECT_EQ(submits, 0u);
        state = 2;
        frame();
        EXPECT_EQ(submits, 1u) << c.name;
        EXPECT_EQ(f.u32(P + 20), handle()) << c.name;
        EXPECT_EQ(record(P), (std::vector<u32>{1, 0, 0xFFFFFFFF})) << c.name;
        EXPECT_EQ(f.u32(P + 32), 2u);
        // The announcement the create step filled.
        const u32 info = ctx + 12;
        EXPECT_EQ(f.read(info + 32, 4), (Bytes{3, 1, 2, 0})) << "open public, joined public, open private, joined private";
        EXPECT_EQ(text_at(info + 40), "Host");
        EXPECT_EQ(text_at(info + 57), "Room");
        EXPECT_EQ(f.u32(info + 76), 10u);
        EXPECT_EQ(f.u32(info + 28), own_connection) << "this machine's connection";
        EXPECT_EQ(f.u32(own_connection + 4), 2u) << "one reference held by the record, the step's given back";
        if (c.started_before) f.put8(kAnnGameSession + 5, 1);
        answer(handle(), c.status);
        frame();
        EXPECT_EQ(record(P), c.record_after) << c.name;
        EXPECT_EQ(f.u8(P + 36), c.advertised) << c.name;
        EXPECT_EQ(f.u32(P + 20), c.request_after ? handle() : 0u) << c.name;
        if (c.advertised) {
            EXPECT_EQ(f.u8(kAnnGameSession + 5), 1u) << "the session started as host";
            EXPECT_EQ(f.u8(kAnnGameSession + 7), 1u);
            EXPECT_EQ(f.u32(P + 32), 1u) << "cleared, then the frame counted";
        }
    }
}

TEST_F(LanHostPublisherTest, NoSenderAndAbandonedCreation) {
    // No sender while the connection is not ready: code 6, nothing out.
    f.run(0x431B10, 0, {1});
    state = 1;
    f.run(0x431850, P, {});
    state = 2;
    EXPECT_EQ(record(P), (std::vector<u32>{6, 0, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(P + 20), 0u);
    // A request that never completes: the frame whose count becomes 1,201
    // gives up.
    f.run(0x431B10, 0, {1});
    frame();
    ASSERT_EQ(f.u32(P + 20), handle());
    f.put32(P + 32, 1199);
    frame();
    EXPECT_EQ(f.u32(P + 32), 1200u);
    EXPECT_EQ(f.u32(P + 4), 1u);
    frame();
    EXPECT_EQ(record(P), (std::vector<u32>{2, 11, 0xFFFFFFFF}));
    EXPECT_EQ(f.u32(P + 20), 0u);
    EXPECT_EQ(f.u32(P + 32), 0u);
    EXPECT_EQ(f.u32(handle()), 0u) << "the handle given back";
    // Idle: the timers cleared, nothing else.
    f.put32(P + 28, 5);
    frame();
    EXPECT_EQ(f.u32(P + 28), 0u);
}

// ---- Advertising ---------------------------------------------------------------------------

TEST_F(LanHostPublisherTest, UpdateChecks) {
    advertise();
    const u32 before = submits;
    // Frames reading 0..59 send nothing; the one reading 60 checks.
    for (u32 i = 0; i < 60; ++i) frame();
    EXPECT_EQ(submits, before);
    EXPECT_EQ(f.u32(P + 28), 60u);
    frame();
    EXPECT_EQ(submits, before) << "nothing changed";
    EXPECT_EQ(f.u32(P + 28), 61u) << "the count goes on, so the check repeats";
    frame();
    EXPECT_EQ(f.u32(P + 28), 62u);
    // A player joins: the next frame sends the update and starts again.
    f.put32(kAnnSettings + 8, 2);
    frame();
    EXPECT_EQ(submits, before + 1);
    EXPECT_EQ(f.u32(P + 28), 0u);
    const u32 update = f.u32(P + 24);
    ASSERT_NE(update, 0u);
    EXPECT_EQ(f.u32(kAnnPublished + 8), 2u);
    EXPECT_EQ(f.read(ctx + 12 + 32, 4), (Bytes{2, 2, 2, 0}));
    // While it is out, a change sends nothing.
    f.put32(kAnnSettings + 8, 3);
    f.put32(P + 28, 70);
    frame();
    EXPECT_EQ(submits, before + 1);
    EXPECT_EQ(f.u32(P + 28), 71u);
    // Its reply given back; the change goes out at the next check.
    answer(update, 0);
    frame();
    EXPECT_EQ(f.u32(P + 24), 0u);
    EXPECT_EQ(f.u32(update), 0u);
    frame();
    EXPECT_EQ(submits, before + 2);
    // More players than public places: open public -1 published as 255.
    f.put32(P + 24, 0);
    f.put32(P + 28, 60);
    f.put32(kAnnSettings + 8, 5);
    frame();
    EXPECT_EQ(f.u32(kAnnPublished + 4), 0xFFFFFFFFu);
    EXPECT_EQ(f.u8(ctx + 12 + 32), 255u);
    // One more private place, and a player in it: the open counts stay and
    // only the published private players differ.
    f.put32(P + 24, 0);
    f.put32(P + 28, 60);
    race(7, 3);
    f.put32(kAnnSettings + 12, f.u32(kAnnSettings + 12) + 1);
    const u32 sent = submits;
    frame();
    EXPECT_EQ(submits, sent + 1);
    EXPECT_EQ(f.u32(kAnnPublished + 268), f.u32(kAnnSettings + 12));
    // One more place in all: only the open public places differ. One more
    // place, private: only the open private places differ.
    for (const auto& [max, priv] : std::vector<std::pair<u32, u32>>{{8, 3}, {9, 4}}) {
        SCOPED_TRACE(::testing::Message() << max << " places, " << priv << " private");
        f.put32(P + 24, 0);
        f.put32(P + 28, 60);
        race(max, priv);
        const u32 out = submits;
        frame();
        EXPECT_EQ(submits, out + 1);
        EXPECT_EQ(f.u32(P + 28), 0u);
    }
    // A session not hosting, or not started: no check, and an update's
    // reply left unread.
    for (const u32 mark : {7u, 5u}) {
        SCOPED_TRACE(mark);
        f.put32(kAnnSettings + 8, f.u32(kAnnSettings + 8) + 1);
        f.put32(P + 24, 0);
        f.put32(P + 28, 60);
        f.put8(kAnnGameSession + mark, 0);
        const u32 out = submits;
        frame();
        EXPECT_EQ(submits, out);
        EXPECT_EQ(f.u32(P + 28), 0u) << "idle: the timers cleared";
        f.put8(kAnnGameSession + mark, 1);
    }
}

// Not advertising, with an update's request still out: not idle, so the
// timers stay.
TEST_F(LanHostPublisherTest, AnOutstandingUpdateKeepsTheTimers) {
    fresh();
    for (const u32 request : {0u, 0x5151u}) {
        SCOPED_TRACE(request);
        f.put32(P + 24, request);
        f.put32(P + 28, 33);
        f.put32(P + 32, 44);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        frame();
        // Idle, only the two timers are cleared; with the request out,
        // nothing at all is written.
        test_support::GuestWrites w;
        if (request == 0) w.u32(P + 28, 0).u32(P + 32, 0);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST_F(LanHostPublisherTest, Close) {
    for (const bool out : {false, true}) {
        SCOPED_TRACE(out);
        // The timers, the flag and the whole record hold values, so each
        // clearing shows.
        f.put32(P + 28, 0x01020304);
        f.put32(P + 32, 0x05060708);
        f.put8(P + 36, 1);
        f.put32(P + 4, 2);
        f.put32(P + 8, 9);
        f.put32(P + 12, 7);
        // Both requests out, or none.
        const u32 a = out ? f.bump(8) : 0, b = out ? f.bump(8) : 0;
        if (out) {
            f.put32(a, 2);
            f.put32(b, 1);
            f.put32(P + 20, a);
            f.put32(P + 24, b);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x431380, P, {});
        EXPECT_EQ(r.removed, 0u);
        // The event cleared, the timers and the flag; each request out given
        // back (the handle emptied) and forgotten.
        test_support::GuestWrites w;
        w.u32(P + 4, 0).u32(P + 8, 0).u32(P + 12, 0xFFFFFFFF).u32(P + 28, 0).u32(P + 32, 0).u8(P + 36, 0);
        if (out) w.u32(P + 20, 0).u32(P + 24, 0).u32(a, 0).u32(b, 0);
        EXPECT_TRUE(diff.wrote(w));
    }
}

// ---- The refresh -----------------------------------------------------------------------------

TEST_F(LanHostPublisherTest, RefreshTable) {
    auto refresh = [&](u32 force) {
        f.registers.ebx = 0xAB00 | force;
        return f.run(0x431010, 0, {}).eax;
    };
    auto marked = [&] {
        std::vector<u32> m;
        for (u32 k = 0; k < 16; ++k)
            if (f.u8(kAnnSlots + 16 * k + 4) == 1) m.push_back(k);
        return m;
    };
    EXPECT_NE(refresh(1), 0u);
    EXPECT_EQ(marked(), (std::vector<u32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    for (u32 k = 0; k < 16; ++k) EXPECT_EQ(f.u32(kAnnSlots + 16 * k), k == 1 ? 1 : k == 2 ? 2 : 0x100 + k) << k;
    EXPECT_EQ(f.u32(kAnnSlots + 16 * 3 + 8), 10u);
    EXPECT_EQ(f.u32(kAnnSlots + 16 * 5 + 8), 13u) << "slot 5 takes the fourth setting";
    EXPECT_EQ(f.u32(kAnnSlots + 16 * 6 + 8), 12u) << "slot 6 takes the third";
    EXPECT_EQ(f.u32(kAnnSlots + 16 * 14 + 8), 21u);
    EXPECT_EQ(f.u32(kAnnSlots + 16 * 15 + 8), 1u) << "no current session: class 1";
    EXPECT_EQ(setting(20 + 48), 1u);
    EXPECT_EQ(refresh(1), 1u) << "forced, unchanged";
    EXPECT_EQ(refresh(0), 0u) << "unforced, unchanged";
    EXPECT_TRUE(marked().empty());
    struct Change {
        u32 setting;
        std::vector<u32> marked;
    };
    for (const Change& c : {Change{2, {6}}, Change{3, {5}}, Change{0, {3}}, Change{11, {14}}}) {
        f.put8(kAnnRaceSettings + c.setting, 99);
        EXPECT_EQ(refresh(0), 1u) << c.setting;
        EXPECT_EQ(marked(), c.marked) << c.setting;
        f.put8(kAnnRaceSettings + c.setting, static_cast<std::uint8_t>(10 + c.setting));
        refresh(0);
    }
    // The state flag from LAN state bits 0 and 2.
    f.put32(0x659944, 4);
    EXPECT_EQ(refresh(0), 1u);
    EXPECT_EQ(marked(), std::vector<u32>{0});
    EXPECT_EQ(f.u8(kAnnSettings + 16), 1u);
    // The host player's connection class in slot 15 and setting 12.
    const u32 session = f.bump(128), player = f.bump(2160);
    f.put32(session + 92, player);
    f.put32(player + 592, 2);
    f.put32(kAnnCurrent, session);
    EXPECT_EQ(refresh(0), 1u);
    EXPECT_EQ(marked(), std::vector<u32>{15});
    EXPECT_EQ(setting(20 + 48), 2u);
    f.put32(session + 92, 0);
    refresh(0);
    EXPECT_EQ(f.u32(kAnnSlots + 16 * 15 + 8), 1u) << "no host player: class 1";
    // The names: the room text always, the host's name only while both
    // marks are set.
    put_text(kAnnHostName, "Other");
    f.put8(0x830C38, 0);
    f.put32(kAnnSlots + 16, 0x55);
    EXPECT_EQ(refresh(0), 0u);
    EXPECT_EQ(f.u32(kAnnSlots + 16), 0x55u) << "the host name slot neither compared nor updated";
    f.put8(0x830C38, 1);
    f.put8(0x830C40, 0);
    EXPECT_EQ(refresh(0), 0u) << "shown but not set";
    EXPECT_EQ(f.u32(kAnnSlots + 16), 0x55u);
    f.put8(0x830C40, 1);
    EXPECT_EQ(refresh(0), 1u);
    EXPECT_EQ(wide_at(0x95AD5C), u"Other");
    put_text(kAnnRoomText, "Moor");
    EXPECT_EQ(refresh(0), 1u);
    EXPECT_EQ(marked(), std::vector<u32>{2});
}

TEST_F(LanHostPublisherTest, CreateStepClearsTheSlots) {
    for (u32 k = 0; k < 16; ++k) f.write(kAnnSlots + 16 * k, Bytes(16, 0xEE));
    f.run(0x431B10, 0, {1});
    f.run(0x431850, P, {});
    for (u32 k = 0; k < 16; ++k) {
        EXPECT_EQ(f.read(kAnnSlots + 16 * k + 12, 4), Bytes(4, 0)) << "the bytes not written are cleared " << k;
        EXPECT_EQ(f.u8(kAnnSlots + 16 * k + 4), 1u);
    }
    EXPECT_EQ(f.u8(0x98A700), 0u);
    EXPECT_EQ(setting(8), 1u);
    EXPECT_EQ(f.u32(kAnnPublished + 4), 3u);
    EXPECT_EQ(f.u32(kAnnPublished + 0), 2u);
    EXPECT_EQ(f.u32(ctx + 4), f.u32(client + 20)) << "the sender kept in the context";
}

}  // namespace lan_host_publisher_tests
}  // namespace velora::test
