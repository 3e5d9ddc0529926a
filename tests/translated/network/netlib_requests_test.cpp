// The server requests: the address request with its reply reception and
// resends, the probe request's stages, replies and update, their messages
// and reply readers, over scripted sockets and a scripted clock.
#include <cstring>
#include <stdexcept>
#include <string>

#include "request_fixture.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace server_requests {

constexpr std::uint32_t kServerIp = 0x0A00000A, kOtherIp = 0x0B00000B;
constexpr std::uint16_t kServerPort = 3075;
constexpr std::uint32_t kFail = 0xFFFFFFFF;
constexpr std::uint32_t u(std::int32_t v) { return static_cast<std::uint32_t>(v); }

using RequestTest = RequestFixture;

class AddressRequestTest : public RequestFixture {
protected:
    std::uint32_t service = 0, request = 0;
    void SetUp() override {
        RequestFixture::SetUp();
        service = f.bump(8);
        f.run(0x5653F0, service, {});
        request = f.bump(48);
        EXPECT_EQ(f.run(0x5357F0, request, {service, record(kServerIp, kServerPort)}).eax, request);
    }
    void poll() { f.run(0x5358F0, request, {}); }
    std::uint32_t pending() { return f.run(0x535770, request, {}).eax; }
    void from_server(const std::vector<std::uint8_t>& bytes) { sockets.queue(service, kServerIp, kServerPort, bytes); }
};

TEST_F(AddressRequestTest, ConstructionAndFirstQuery) {
    EXPECT_EQ(f.u32(request), 0x5ED3FCu);
    EXPECT_EQ(f.u32(request + 8), service);
    EXPECT_EQ(f.u32(request + 12), kServerIp);
    EXPECT_EQ(f.u16(request + 16), kServerPort);
    EXPECT_EQ(f.u32(request + 20), 0xFF00FF00u);
    EXPECT_EQ(f.u8(request + 28), 0u);
    EXPECT_EQ(f.u8(request + 29), 0u);
    EXPECT_EQ(f.u32(request + 32), 0u) << "the timer starts with the first send";
    EXPECT_TRUE(sockets.sent.empty());
    {
        // The construction's whole difference, over a block of other bytes:
        // the class word, the socket, the server's address and port, the
        // reported address invalid (port 0), both bytes 0 and the timer's 16
        // bytes made; the word +4 and the records' last halves untouched.
        const std::uint32_t other = f.bump(48), server = record(kServerIp, kServerPort);
        f.write(other, std::vector<std::uint8_t>(48, 0xA5));
        const auto made = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x5357F0, other, {service, server}).eax, other);
        EXPECT_TRUE(made.wrote(test_support::GuestWrites()
                                   .u32(other, 0x5ED3FC)
                                   .u32(other + 8, service)
                                   .u32(other + 12, kServerIp)
                                   .u16(other + 16, kServerPort)
                                   .u32(other + 20, 0xFF00FF00)
                                   .u16(other + 24, 0)
                                   .u8(other + 28, 0)
                                   .u8(other + 29, 0)
                                   .bytes(other + 32, std::vector<std::uint8_t>(16, 0))));
    }
    const auto first = test_support::GuestDiff::writable(f.memory);
    const auto sent = f.run(0x5356C0, request, {});
    EXPECT_EQ(sent.eax & 0xFF, 1u);
    EXPECT_EQ(sent.removed, 0u);
    ASSERT_EQ(sockets.sent.size(), 1u);
    EXPECT_EQ(sockets.sent[0].socket, service);
    EXPECT_EQ(sockets.sent[0].address, kServerIp);
    EXPECT_EQ(sockets.sent[0].port, kServerPort);
    ASSERT_EQ(sockets.sent[0].bytes.size(), 4u);
    EXPECT_EQ(sockets.sent[0].bytes[0], 30u);
    EXPECT_EQ(sockets.sent[0].bytes[2], 1u);
    EXPECT_EQ(sockets.sent[0].bytes[3], 0u);
    EXPECT_TRUE(first.wrote(test_support::GuestWrites().u32(request + 32, 5000))) << "the timer started, the query on the stack";
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
}

// Each datagram read in one poll, by who sent it and what it holds.
TEST_F(AddressRequestTest, RepliesByFormSenderAndLength) {
    const std::vector<std::uint8_t> f2 = address_reply(2, 0x01020304, 0x0506);
    const std::vector<std::uint8_t> f1 = address_reply(1, 0x01020304, 0x0506);
    std::vector<std::uint8_t> neither = f2;
    neither[1] = 3;  // version 3 at offset 1, 0x0300 at offset 2
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint32_t from;
        std::uint16_t port;
        bool accepted;
        std::uint32_t end;  // the reader's offset word: past the last step that succeeded
    } cases[] = {
        {"form 2 of 9 bytes", f2, kServerIp, kServerPort, true, 9},
        {"form 2 of 8 bytes", {f2.begin(), f2.end() - 1}, kServerIp, kServerPort, false, 3},
        {"form 1 of 12 bytes", f1, kServerIp, kServerPort, true, 12},
        {"form 1 of 11 bytes", {f1.begin(), f1.end() - 1}, kServerIp, kServerPort, false, 10},
        {"form 1 of 10 bytes", {f1.begin(), f1.end() - 2}, kServerIp, kServerPort, false, 10},
        {"a version of neither form", neither, kServerIp, kServerPort, false, 4},
        {"the server's host on another port", f2, kServerIp, kServerPort + 1, false, 9},
        {"another host on the server's port", f2, kOtherIp, kServerPort, false, 9},
        {"any type byte", address_reply(2, 0x01020304, 0x0506, 77), kServerIp, kServerPort, true, 9},
        {"an echoed query", {30, 0, 1, 0}, kServerIp, kServerPort, false, 4},
        {"bytes after the reply", [&] { auto b = f1; b.resize(40, 0x99); return b; }(), kServerIp, kServerPort, true,
         12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.put8(request + 28, 0);
        f.put32(request + 20, 0xFF00FF00);
        logs.clear();
        sockets.queue(service, c.from, c.port, c.bytes);
        sockets.receives = 0;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        poll();
        EXPECT_EQ(sockets.receives, 2u) << "the datagram, then the empty socket";
        // The poll's whole difference: an accepted reply's address and port
        // and the answered flag; a refused one writes nothing (the reader's
        // record and offset lie on the stack).
        test_support::StatedWrites w(f.memory, diff);
        if (c.accepted) {
            w.u32(request + 20, 0x01020304);
            w.u32(request + 24, 0x0506u | (f.u16(request + 26) << 16));
            w.writes().u8(request + 28, 1);
        }
        EXPECT_TRUE(diff.wrote(w.writes()));
        EXPECT_EQ(lines(0x5ED2B4), c.accepted ? std::vector<std::uint32_t>{92} : std::vector<std::uint32_t>{});
    }

    // The reader alone leaves its offset word past the reply, or where the
    // last step that succeeded left it when it fails (an address record
    // that does not fit takes back its own steps).
    const std::uint32_t buffer = f.bump(64), next = f.bump(4), reply = f.bump(12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.write(buffer, c.bytes);
        f.run(0x535F00, reply, {});
        EXPECT_EQ(f.u32(reply + 4), 0xFF00FF00u);
        const auto r = f.run(0x535F10, reply, {buffer, static_cast<std::uint32_t>(c.bytes.size()), 0, next});
        const bool parses = c.accepted || c.port != kServerPort || c.from != kServerIp;
        EXPECT_EQ(r.eax & 0xFF, parses ? 1u : 0u);
        EXPECT_EQ(r.removed, 16u);
        EXPECT_EQ(f.u32(next), c.end);
    }
    f.run(0x5358C0, reply, {});
    EXPECT_EQ(f.u32(reply + 4), 0xDEADBEEFu);
}

TEST_F(AddressRequestTest, TwoRepliesInOnePollAndReadsOnAfterZero) {
    from_server(address_reply(2, 0x01010101, 1));
    sockets.inbox[service].push_back({kServerIp, kServerPort, {}, 0});  // a receive of 0
    from_server(address_reply(1, 0x02020202, 2));
    sockets.receives = 0;
    poll();
    EXPECT_EQ(sockets.receives, 4u);
    EXPECT_EQ(f.u32(request + 20), 0x02020202u);
    EXPECT_EQ(f.u16(request + 24), 2u);
    EXPECT_EQ(lines(0x5ED2B4), (std::vector<std::uint32_t>{92, 92}));
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(f.run(0x535790, request, {}, 0xABCDEF00).eax, 0xABCDEF01u);
    EXPECT_EQ(f.run(0x5357A0, request, {}).eax, request + 20);
    // Answered, a poll reads nothing.
    sockets.receives = 0;
    poll();
    EXPECT_EQ(sockets.receives, 0u);
}

// The receive codes: the image's table for -8 to -2, a report and a stop
// for the rest.
TEST_F(AddressRequestTest, ReceiveCodes) {
    const struct {
        std::uint32_t code;
        std::uint32_t reads;  // receives made with one reply waiting behind the code
        std::vector<std::uint32_t> lines;
    } cases[] = {
        {u(-2), 1, {}},    {u(-3), 3, {92}},  {u(-4), 1, {110}}, {u(-8), 1, {}},
        {u(-1), 1, {110}}, {u(-9), 1, {110}}, {u(-10), 1, {110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<std::int32_t>(c.code));
        logs.clear();
        sockets.inbox.clear();
        sockets.queue_code(service, c.code);
        from_server(address_reply(2, 0x01010101, 1));
        f.put8(request + 28, 0);
        sockets.receives = 0;
        poll();
        EXPECT_EQ(sockets.receives, c.reads);
        EXPECT_EQ(lines(0x5ED2B4), c.lines);
    }
    // A table byte that selects no case is the translator's fault.
    sockets.inbox.clear();
    sockets.queue_code(service, u(-5));
    EXPECT_THROW(poll(), std::exception);
}

// A sender that never stops: at most 256 reads a poll, then the next poll
// goes on.
TEST_F(AddressRequestTest, AFloodIsReadAtMost256TimesAPoll) {
    for (const std::uint32_t forever : {0u, 1u, u(-3)}) {
        SCOPED_TRACE(forever);
        sockets.forever_from = 1;
        sockets.forever_code = forever == 1 ? 0 : forever;
        sockets.receives = 0;
        if (forever == 1) {
            // A stream of foreign datagrams.
            sockets.forever_from = 0;
            for (int i = 0; i < 300; ++i) sockets.queue(service, kOtherIp, kServerPort, address_reply(2, 1, 1));
        }
        poll();
        EXPECT_EQ(sockets.receives, 256u);
        sockets.receives = 0;
        poll();
        EXPECT_EQ(sockets.receives, forever == 1 ? 45u : 256u);
        sockets.inbox.clear();
    }
}

// Resends: only past the interval, five at most, then no longer pending.
TEST_F(AddressRequestTest, ResendsAfterTheIntervalFiveTimes) {
    f.run(0x5356C0, request, {});
    sockets.sent.clear();
    pass(1.0);  // exactly the interval
    auto diff = test_support::GuestDiff::writable(f.memory);
    poll();
    EXPECT_TRUE(sockets.sent.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "nothing before the interval has passed";
    for (std::uint32_t i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pending(), 1u);
        pass(1.001);
        logs.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        poll();
        // The resend's whole difference: the tries byte and the timer's
        // start (the query is built on the stack).
        test_support::StatedWrites w(f.memory, diff);
        w.writes().u8(request + 29, static_cast<std::uint8_t>(i));
        w.u32(request + 32, g_request_ticks);
        EXPECT_TRUE(diff.wrote(w.writes()));
        ASSERT_EQ(sockets.sent.size(), i);
        EXPECT_EQ(sockets.sent.back().bytes.size(), 4u);
        EXPECT_EQ(sockets.sent.back().address, kServerIp);
        EXPECT_EQ(lines(0x5ED2B4), std::vector<std::uint32_t>{122});
        EXPECT_EQ(f.u32(request + 32), g_request_ticks) << "the timer restarted";
    }
    EXPECT_EQ(pending(), 0u);
    // Polled after giving up, it only counts the tries byte on.
    pass(2.0);
    diff = test_support::GuestDiff::writable(f.memory);
    poll();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(request + 29, 6))) << "the tries byte alone";
    EXPECT_EQ(sockets.sent.size(), 5u);
    // The retry rule's table.
    for (const auto& [answered, tries, pending_] :
         std::vector<std::tuple<int, int, std::uint32_t>>{{0, 0, 1}, {0, 4, 1}, {0, 5, 0}, {0, 255, 0}, {1, 0, 0}, {1, 4, 0}}) {
        f.put8(request + 28, answered);
        f.put8(request + 29, tries);
        EXPECT_EQ(pending(), pending_) << answered << " " << tries;
    }
    // The reported address asked before a reply: reported, still answered.
    f.put8(request + 28, 0);
    logs.clear();
    EXPECT_EQ(f.run(0x5357A0, request, {}).eax, request + 20);
    EXPECT_EQ(lines(0x5ED2B4), std::vector<std::uint32_t>{61});
}

// ---- Messages ----------------------------------------------------------------

TEST_F(RequestTest, MessagesAndTheirWriters) {
    const std::uint32_t message = f.bump(8), query = f.bump(4), buffer = f.bump(16), next = f.bump(4);
    const auto built = f.run(0x535BA0, message, {0x102});
    EXPECT_EQ(built.eax, message);
    EXPECT_EQ(built.removed, 4u);
    EXPECT_EQ(f.run(0x535E50, query, {}).eax, query);
    const std::uint32_t flagged = f.bump(8);  // only the flag's low byte is written
    f.run(0x535BA0, flagged, {0x103});
    const struct {
        const char* what;
        std::uint32_t routine, record, length, start;
        bool ok;
        std::vector<std::uint8_t> bytes;  // the buffer from the start offset after the write
        std::uint32_t end;                // the offset word: past the last step that succeeded
    } cases[] = {
        {"request into 8 bytes", 0x535BC0, message, 8, 0, true, {20, 0xAA, 1, 0, 2, 0, 0, 0}, 8},
        {"request into 7 bytes", 0x535BC0, message, 7, 0, false, {20, 0xAA, 1, 0, 2, 0, 0}, 7},
        {"request into 3 bytes", 0x535BC0, message, 3, 0, false, {20, 0xAA, 0xAA}, 2},
        {"request at offset 4 of 12", 0x535BC0, message, 12, 4, true, {20, 0xAA, 1, 0, 2, 0, 0, 0}, 12},
        {"request at offset 4 of 9", 0x535BC0, message, 9, 4, false, {20, 0xAA, 1, 0, 2}, 9},
        {"request at the length", 0x535BC0, message, 8, 8, false, {}, 8},
        {"request with flag 0x103", 0x535BC0, flagged, 8, 0, true, {20, 0xAA, 1, 0, 3, 0, 0, 0}, 8},
        {"query into 4 bytes", 0x535E60, query, 4, 0, true, {30, 0xAA, 1, 0}, 4},
        {"query into 3 bytes", 0x535E60, query, 3, 0, false, {30, 0xAA, 0xAA}, 2},
        {"query into 1 byte", 0x535E60, query, 1, 0, false, {30}, 1},
        {"query at the length", 0x535E60, query, 4, 4, false, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.write(buffer, std::vector<std::uint8_t>(16, 0xAA));
        f.put32(next, 0x5555);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, c.record, {buffer, c.length, c.start, next});
        EXPECT_EQ(r.eax & 0xFF, c.ok ? 1u : 0u);
        EXPECT_EQ(r.removed, 16u);
        // The whole difference: the offset word, and the bytes from the
        // start offset (those copied before a failure stay); nothing past
        // them, nothing of the record.
        test_support::GuestWrites w;
        w.u32(next, c.end);
        if (!c.bytes.empty()) w.bytes(buffer + c.start, c.bytes);
        EXPECT_TRUE(diff.wrote(w));
    }
}

// ---- Probe request -----------------------------------------------------------

class ProbeTest : public RequestFixture {
protected:
    std::uint32_t probe = 0, header = 0, sender = 0;
    void SetUp() override {
        RequestFixture::SetUp();
        probe = f.bump(72);
        header = f.bump(20);
        sender = f.bump(8);
    }
    void make() { ASSERT_EQ(f.run(0x5355D0, probe, {record(kServerIp, kServerPort)}).eax, probe); }
    std::uint32_t state() { return f.u32(probe + 48); }
    void update() { f.run(0x535430, probe, {}); }
    void reply(std::uint32_t from, std::uint16_t port, std::vector<std::uint8_t> bytes) {
        sockets.queue(probe + 8, from, port, std::move(bytes));
    }
    std::vector<std::uint8_t> stage_reply(std::uint32_t first, std::uint16_t first_port, std::uint32_t second,
                                          std::uint16_t second_port, int form = 2) {
        return probe_reply(form, first, first_port, second, second_port);
    }
    std::vector<std::uint32_t> values_sent() const {
        std::vector<std::uint32_t> out;
        for (const auto& s : sockets.sent) out.push_back(s.bytes.at(4));
        return out;
    }
};

TEST_F(ProbeTest, ConstructorDrawsOnePortAboveTheReserved) {
    const struct {
        std::vector<std::uint8_t> drawn;  // the system's four bytes in memory order
        std::uint32_t open, bound;        // the open's answer; the port value bound (0: none)
        bool logged;
    } cases[] = {
        // The random word is the last three bytes, the second the most
        // significant, over a low byte of 0: the first byte never counts.
        {{0xEE, 0x00, 0x01, 0x04}, 1, 0x00010801, false},
        {{0x5A, 0x00, 0x00, 0x00}, 1, 0x00000401, false},
        {{0x00, 0x12, 0x34, 0x00}, 1, 0x12340401, false},
        {{0xAB, 0xCD, 0xFF, 0xFF}, 1, 0xCDFFFF00, false},
        // Low halves of 0, 768, 1024 and 1280: ports 1025, 1793, 2049 and 1280.
        {{0x00, 0x00, 0x00, 0x00}, 1, 0x00000401, false},
        {{0x00, 0x00, 0x00, 0x03}, 1, 0x00000701, false},
        {{0x00, 0x00, 0x00, 0x04}, 1, 0x00000801, false},
        {{0x00, 0x00, 0x00, 0x05}, 1, 0x00000500, false},
        {{0x00, 0x00, 0x01, 0x04}, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        g_random_bytes = c.drawn;
        open_answer = c.open;
        binds.clear();
        logs.clear();
        // The construction's whole difference, over a block of other bytes:
        // the class word; the socket made (its class; its open, stood in,
        // leaves no handle); the server's address and port; both reply addresses invalid (port 0);
        // the flag, the state and the byte after it 0; the timer's 16 bytes
        // made. The words +4 and +40 and the records' last halves untouched.
        const std::uint32_t server = record(kServerIp, kServerPort);
        f.write(probe, std::vector<std::uint8_t>(72, 0xA5));
        const auto made = test_support::GuestDiff::writable(f.memory);
        ASSERT_EQ(f.run(0x5355D0, probe, {server}).eax, probe);
        EXPECT_TRUE(made.wrote(test_support::GuestWrites()
                                   .u32(probe, 0x5ED1FC)
                                   .u32(probe + 8, 0x60A2F8)
                                   .u32(probe + 12, kFail)
                                   .u32(probe + 16, kServerIp)
                                   .u16(probe + 20, kServerPort)
                                   .u32(probe + 24, 0xFF00FF00)
                                   .u16(probe + 28, 0)
                                   .u32(probe + 32, 0xFF00FF00)
                                   .u16(probe + 36, 0)
                                   .u8(probe + 44, 0)
                                   .u32(probe + 48, 0)
                                   .u8(probe + 52, 0)
                                   .bytes(probe + 56, std::vector<std::uint8_t>(16, 0))));
        EXPECT_EQ(f.calls_to(kSlotOne).back().args[0], 1u) << "opened for broadcast";
        EXPECT_EQ(binds, c.bound ? std::vector<std::uint32_t>{c.bound} : std::vector<std::uint32_t>{});
        EXPECT_EQ(lines(0x5ECF48), c.logged ? std::vector<std::uint32_t>{86} : std::vector<std::uint32_t>{});
        EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
    }
    // A refused bind leaves the request as it is; no second port is tried.
    open_answer = 1;
    bind_answer = kFail;
    binds.clear();
    make();
    EXPECT_EQ(binds.size(), 1u);
}

TEST_F(ProbeTest, AccessorsAndFirstSend) {
    make();
    for (std::uint32_t s : {0u, 1u, 2u, 3u, 4u, 5u}) {
        f.put32(probe + 48, s);
        EXPECT_EQ(f.run(0x534C40, probe, {}).eax, s != 4 ? 1u : 0u) << s;
    }
    f.put8(probe + 44, 1);
    EXPECT_EQ(f.run(0x534C50, probe, {}, 0x12345600).eax, 0x12345601u);
    EXPECT_EQ(f.run(0x534C60, probe, {}).eax, probe + 40);
    f.put8(probe + 44, 0);
    f.put32(probe + 48, 0);
    logs.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto sent = f.run(0x534B50, probe, {});
    EXPECT_EQ(sent.eax & 0xFF, 1u);
    // The first send's whole difference: state 1 and the timer started (the
    // message is built on the stack).
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(probe + 48, 1).u32(probe + 56, 5000)));
    ASSERT_EQ(sockets.sent.size(), 1u);
    EXPECT_EQ(sockets.sent[0].socket, probe + 8);
    EXPECT_EQ(sockets.sent[0].address, kServerIp);
    EXPECT_EQ(sockets.sent[0].bytes, (std::vector<std::uint8_t>{20, sockets.sent[0].bytes[1], 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lines(0x5ECF48), std::vector<std::uint32_t>{99});
}

// Each stage resends five times past the interval and gives up on the sixth
// time-out: six messages in stages 1 and 2, five in stage 3.
TEST_F(ProbeTest, StagesResendAndGiveUp) {
    make();
    f.run(0x534B50, probe, {});
    // Stage 1: no answer at all.
    pass(1.0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    update();
    EXPECT_EQ(sockets.sent.size(), 1u) << "exactly the interval is no time-out";
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "exactly the interval is no time-out";
    for (int i = 0; i < 6; ++i) {
        pass(1.5);
        update();
    }
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(f.u8(probe + 44), 0u);
    EXPECT_EQ(values_sent(), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(f.u8(probe + 52), 6u);

    // Stage 1 answered, stage 2 silent, stage 3 silent: result 3 after its
    // five messages.
    make();
    sockets.sent.clear();
    f.run(0x534B50, probe, {});
    reply(kOtherIp, 1, stage_reply(0x01010101, 11, 0x0C00000C, 7000));
    logs.clear();
    update();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(f.u32(probe + 24), 0x0C00000Cu);
    EXPECT_EQ(f.u16(probe + 28), 7000u);
    EXPECT_EQ(f.u32(probe + 32), 0x01010101u);
    EXPECT_EQ(f.u16(probe + 36), 11u);
    EXPECT_EQ(lines(0x5ECF48), std::vector<std::uint32_t>{281});
    for (int i = 0; i < 6; ++i) {
        pass(1.5);
        update();
    }
    EXPECT_EQ(state(), 3u);
    EXPECT_EQ(f.u8(probe + 52), 0u);
    for (int i = 0; i < 6; ++i) {
        pass(1.5);
        update();
    }
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(f.u8(probe + 44), 1u);
    EXPECT_EQ(f.u32(probe + 40), 3u);
    EXPECT_EQ(values_sent(), (std::vector<std::uint32_t>{0, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2}));
    for (std::size_t i = 0; i < sockets.sent.size(); ++i)
        EXPECT_EQ(sockets.sent[i].address, i < 7 ? kServerIp : 0x0C00000Cu) << i;
    // The update after the end runs no step.
    const std::size_t before = sockets.sent.size();
    pass(5);
    diff = test_support::GuestDiff::writable(f.memory);
    update();
    EXPECT_EQ(sockets.sent.size(), before);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no step, no write";
}

// The reply handler alone, every byte it writes: a state-2 reply counts
// from the second address's host on another port, compared on all 16
// bits (ports that share their low byte differ); the state-1 reply takes
// both addresses in full. Nothing else in the fixture's memory changes.
TEST_F(ProbeTest, ReplyHandlerWritesOnlyItsFields) {
    constexpr std::uint32_t kSecondIp = 0xC0A8010C, kReportedIp = 0x8B2C4D01;
    constexpr std::uint16_t kSecondPort = 0x1B58;
    const struct {
        const char* what;
        std::uint32_t state, from;
        std::uint16_t from_port;
        std::uint32_t result;  // 0: ignored
    } cases[] = {
        {"another port above the low byte", 2, kSecondIp, 0x1C58, 1},
        {"another port in the low byte", 2, kSecondIp, 0x1B59, 1},
        {"the second address's own port", 2, kSecondIp, kSecondPort, 0},
        {"another host on another port", 2, kSecondIp ^ 0x100, 0x1C58, 0},
        {"state 3, the reported address again", 3, 0x01020304, 0x4321, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        f.put32(probe + 24, kSecondIp);
        f.memory.put16(probe + 28, kSecondPort);
        f.put32(probe + 32, kReportedIp);
        f.memory.put16(probe + 36, 0xA1B2);
        f.put32(probe + 40, 0x77777777);
        f.put8(probe + 52, 3);
        f.put32(probe + 48, c.state);
        const std::uint32_t from = record(c.from, c.from_port);
        const std::uint32_t head = f.bump(20);
        f.put32(head + 4, kReportedIp);
        f.memory.put16(head + 8, 0xA1B2);
        f.put32(head + 12, 0x5E6F7081);
        f.memory.put16(head + 16, 0x9ABC);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x5350B0, probe, {from, head});
        EXPECT_EQ(r.removed, 8u);
        test_support::GuestWrites w;
        if (c.result != 0) w.u32(probe + 40, c.result).u8(probe + 44, 1).u32(probe + 48, 4);
        EXPECT_TRUE(diff.wrote(w));
        sockets.sent.clear();
    }

    // State 1: both address records copied whole, state 2 with no tries, and
    // the state-2 message sent to the server.
    make();
    f.put8(probe + 52, 3);
    f.put32(probe + 48, 1);
    const std::uint32_t from = record(kOtherIp, 0x2345), head = f.bump(20);
    f.put32(head + 4, kReportedIp);
    f.put32(head + 8, 0xF1E2A1B2);
    f.put32(head + 12, 0x5E6F7081);
    f.put32(head + 16, 0xD3C49ABC);
    sockets.sent.clear();
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x5350B0, probe, {from, head});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites{}
                               .u32(probe + 24, 0x5E6F7081)
                               .u32(probe + 28, 0xD3C49ABC)
                               .u32(probe + 32, kReportedIp)
                               .u32(probe + 36, 0xF1E2A1B2)
                               .u32(probe + 48, 2)
                               .u8(probe + 52, 0)));
    ASSERT_EQ(sockets.sent.size(), 1u);
    EXPECT_EQ(values_sent(), (std::vector<std::uint32_t>{3}));
}

// The replies, by the stage they reach.
TEST_F(ProbeTest, RepliesByStage) {
    constexpr std::uint32_t kSecondIp = 0x0C00000C;
    constexpr std::uint16_t kSecondPort = 7000;
    const struct {
        const char* what;
        std::uint32_t state;
        std::uint32_t from;
        std::uint16_t from_port;
        std::vector<std::uint8_t> bytes;
        std::uint32_t state_after, result;  // result 0: none
    } cases[] = {
        {"stage 2 from the second host, another port", 2, kSecondIp, 7001,
         probe_reply(2, 0x01010101, 11, kSecondIp, kSecondPort), 4, 1},
        {"stage 2 from the second address itself", 2, kSecondIp, kSecondPort,
         probe_reply(2, 0x01010101, 11, kSecondIp, kSecondPort), 2, 0},
        {"stage 2 from the server", 2, kServerIp, kServerPort, probe_reply(2, 0x01010101, 11, kSecondIp, 1), 2, 0},
        {"stage 3 with the same first address", 3, kOtherIp, 1, probe_reply(1, 0x01010101, 11, 0, 0), 4, 2},
        {"stage 3 with another port", 3, kOtherIp, 1, probe_reply(1, 0x01010101, 12, 0, 0), 4, 3},
        {"stage 3 with another address", 3, kOtherIp, 1, probe_reply(2, 0x01010102, 11, 0, 0), 4, 3},
        {"stage 4", 4, kSecondIp, 7001, probe_reply(2, 0x01010101, 11, kSecondIp, kSecondPort), 4, 0},
        {"stage 0", 0, kSecondIp, 7001, probe_reply(2, 0x01010101, 11, kSecondIp, kSecondPort), 0, 0},
        {"type 20 ignored", 2, kSecondIp, 7001, probe_reply(2, 0x01010101, 11, kSecondIp, kSecondPort, 20), 2, 0},
        {"a header of 14 bytes", 2, kSecondIp, 7001,
         [] { auto b = probe_reply(2, 1, 1, kSecondIp, kSecondPort); b.pop_back(); return b; }(), 2, 0},
        {"a padded header of 17 bytes", 2, kSecondIp, 7001,
         [] { auto b = probe_reply(1, 1, 1, kSecondIp, kSecondPort); b.pop_back(); return b; }(), 2, 0},
        {"a padded header of 18 bytes", 2, kSecondIp, 7001, probe_reply(1, 1, 1, kSecondIp, kSecondPort), 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make();
        f.put32(probe + 24, kSecondIp);
        f.memory.put16(probe + 28, kSecondPort);
        f.put32(probe + 32, 0x01010101);
        f.memory.put16(probe + 36, 11);
        f.put32(probe + 48, c.state);
        f.put32(probe + 40, 0x77);
        f.run(0x565AF0, probe + 56, {});  // no time-out in this update
        sockets.sent.clear();
        reply(c.from, c.from_port, c.bytes);
        sockets.receives = 0;
        update();
        EXPECT_EQ(sockets.receives, 2u);
        EXPECT_EQ(state(), c.state_after);
        EXPECT_EQ(f.u8(probe + 44), c.result != 0 ? 1u : 0u);
        EXPECT_EQ(f.u32(probe + 40), c.result != 0 ? c.result : 0x77u);
        EXPECT_TRUE(sockets.sent.empty());
    }

    // The header reader alone: 15 and 18 bytes, its offset word where the
    // last step that succeeded left it on failure.
    const std::uint32_t buffer = f.bump(32), next = f.bump(4);
    const auto cut = [](std::vector<std::uint8_t> b) {
        b.pop_back();
        return b;
    };
    for (const auto& [bytes, ok, end] : std::vector<std::tuple<std::vector<std::uint8_t>, bool, std::uint32_t>>{
             {probe_reply(2, 1, 2, 3, 4), true, 15},
             {probe_reply(1, 1, 2, 3, 4), true, 18},
             {cut(probe_reply(2, 1, 2, 3, 4)), false, 9},
             {cut(probe_reply(1, 1, 2, 3, 4)), false, 12},
             {{21, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, false, 4}}) {
        f.write(buffer, bytes);
        f.run(0x535CE0, header, {});
        const auto r = f.run(0x535D30, header, {buffer, static_cast<std::uint32_t>(bytes.size()), 0, next});
        EXPECT_EQ(r.eax & 0xFF, ok ? 1u : 0u);
        EXPECT_EQ(f.u32(next), end);
        if (ok) {
            EXPECT_EQ(f.u32(header + 4), 1u);
            EXPECT_EQ(f.u16(header + 8), 2u);
            EXPECT_EQ(f.u32(header + 12), 3u);
            EXPECT_EQ(f.u16(header + 16), 4u);
            EXPECT_EQ(f.run(0x56F200, header, {}, 0xABCDEF00).eax, 0xABCDEF15u);
        }
    }
}

// Stage 1's reply with an invalid second address keeps it: stage 3 sends
// there. A late answer to stage 2 after its give-up is judged by stage 3's
// rule.
TEST_F(ProbeTest, InvalidSecondAddressAndALateReply) {
    make();
    f.run(0x534B50, probe, {});
    reply(kServerIp, kServerPort, probe_reply(2, 0x01010101, 11, 0xFF00FF00, 0));
    update();
    EXPECT_EQ(f.u32(probe + 24), 0xFF00FF00u);
    for (int i = 0; i < 6; ++i) {
        pass(1.5);
        update();
    }
    ASSERT_EQ(state(), 3u);
    const std::size_t sends = sockets.sent.size();
    reply(kServerIp, kServerPort, probe_reply(2, 0x01010101, 11, 0xFF00FF00, 0));
    update();
    EXPECT_EQ(state(), 4u);
    EXPECT_EQ(f.u32(probe + 40), 2u);
    EXPECT_EQ(sockets.sent.size(), sends) << "no resend step after the end";

    make();
    sockets.sent.clear();
    f.run(0x534B50, probe, {});
    reply(kServerIp, kServerPort, probe_reply(2, 0x01010101, 11, 0xFF00FF00, 0));
    update();
    for (int i = 0; i < 7; ++i) {
        pass(1.5);
        update();
    }
    ASSERT_EQ(state(), 3u);
    EXPECT_EQ(sockets.sent.back().address, 0xFF00FF00u);
    EXPECT_EQ(sockets.sent.back().bytes.at(4), 2u);
}

TEST_F(ProbeTest, ReceiveCodesAndTheReadBound) {
    make();
    f.put32(probe + 48, 4);
    for (const auto& [code, reads, logged] : std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>>{
             {u(-2), 1, false}, {u(-3), 2, false}, {u(-4), 1, true}, {u(-1), 1, true}, {u(-12), 1, true}}) {
        logs.clear();
        sockets.inbox.clear();
        sockets.queue_code(probe + 8, code);
        sockets.receives = 0;
        update();
        EXPECT_EQ(sockets.receives, reads) << static_cast<std::int32_t>(code);
        EXPECT_EQ(lines(0x5ECF48), logged ? std::vector<std::uint32_t>{161} : std::vector<std::uint32_t>{});
    }
    sockets.inbox.clear();
    sockets.queue_code(probe + 8, u(-5));
    EXPECT_THROW(update(), std::exception);
    sockets.inbox.clear();
    for (const std::uint32_t forever : {0u, u(-3)}) {
        sockets.forever_from = 1;
        sockets.forever_code = forever;
        sockets.receives = 0;
        update();
        EXPECT_EQ(sockets.receives, 256u);
    }
    EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain);
}

// Slot 0 of both requests, where only the image places it.
TEST_F(RequestTest, DeletingDestructors) {
    f.image_routine(test_support::kSyntheticProbeDelete, vlrx86::tr_network::V_5ed1fc_0);
    f.image_routine(test_support::kSyntheticAddressDelete, vlrx86::tr_network::V_5ed3fc_0);
    for (const std::uint32_t flags : {0u, 1u}) {
        const std::uint32_t probe = f.bump(72), request = f.bump(48), service = f.bump(8);
        f.run(0x5355D0, probe, {record(kServerIp, kServerPort)});
        f.run(0x5357F0, request, {service, record(kServerIp, kServerPort)});
        frees.clear();
        // Each destructor's whole difference: its address records marked
        // dead (a freed block keeps its bytes); the probe's socket, closed
        // already, keeps its class and handle.
        const auto probe_diff = test_support::GuestDiff::writable(f.memory);
        const auto a = f.run(test_support::kSyntheticProbeDelete, probe, {flags});
        EXPECT_EQ(a.eax, probe);
        EXPECT_EQ(a.removed, 4u);
        EXPECT_EQ(f.u32(probe + 8), 0x60A2F8u);
        EXPECT_EQ(f.u32(probe + 12), kFail) << "closed";
        EXPECT_TRUE(probe_diff.wrote(test_support::GuestWrites()
                                         .u32(probe + 16, 0xDEADBEEF)
                                         .u32(probe + 24, 0xDEADBEEF)
                                         .u32(probe + 32, 0xDEADBEEF)));
        const auto request_diff = test_support::GuestDiff::writable(f.memory);
        const auto b = f.run(test_support::kSyntheticAddressDelete, request, {flags});
        EXPECT_EQ(b.eax, request);
        EXPECT_EQ(b.removed, 4u);
        EXPECT_TRUE(request_diff.wrote(test_support::GuestWrites().u32(request + 12, 0xDEADBEEF).u32(request + 20, 0xDEADBEEF)));
        EXPECT_EQ(frees, flags ? (std::vector<std::uint32_t>{probe, request}) : std::vector<std::uint32_t>{});
    }
}

// What every default synthetic image holds for the requests and the set-up
// exchange, and the requests' slots binding as the set's aliases.
const test_support::SyntheticImage* g_synthetic = nullptr;
bool synthetic_word(std::uint32_t address, std::uint32_t& word) {
    try {
        const std::uint8_t* p = g_synthetic->bytes.data() + (address - platform::kExeImageBase);
        (void)g_synthetic->bytes.at(address - platform::kExeImageBase + 3);
        word = p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
        return true;
    } catch (...) {
        return false;
    }
}

TEST(NetlibSyntheticImage, RequestsAndSetupExchangeBytes) {
    test_support::SyntheticImage image;
    g_synthetic = &image;
    auto word = [&](std::uint32_t a) {
        std::uint32_t w = 0;
        EXPECT_TRUE(synthetic_word(a, w));
        return w;
    };
    auto text = [&](std::uint32_t a) { return std::string(reinterpret_cast<const char*>(image.at(a, 1))); };
    EXPECT_EQ(word(0x5ED1FC), test_support::kSyntheticProbeDelete);
    EXPECT_EQ(word(0x5ED3FC), test_support::kSyntheticAddressDelete);
    float interval;
    const std::uint32_t bits = word(0x628064);
    std::memcpy(&interval, &bits, 4);
    EXPECT_GT(interval, 0.0f);
    for (std::int32_t n = -8; n <= -2; ++n) {
        EXPECT_LE(*image.at(static_cast<std::uint32_t>(0x5355D0 + n), 1), 2u) << n;
        EXPECT_LE(*image.at(static_cast<std::uint32_t>(0x535B9C + n), 1), 2u) << n;
    }
    EXPECT_EQ(*image.at(0x5355D0 - 2, 1), 0u) << "the empty socket stops the loop";
    EXPECT_EQ(*image.at(0x535B9C - 2, 1), 0u);
    EXPECT_NE(word(0x5EBC88), 0u);
    EXPECT_EQ(word(0x5ED498), 0x5EB048u);
    EXPECT_EQ(word(0x5ED498 + 8), 24u);
    EXPECT_EQ(text(0x5EB048), "tiger");
    EXPECT_EQ(word(0x60D780), 0x60A7B8u);
    EXPECT_EQ(word(0x60D780 + 8), 24u);
    EXPECT_EQ(word(0x60D780 + 16), 8u);
    EXPECT_EQ(text(0x60A7B8), "3des");
    EXPECT_EQ(platform::translated_bind_aliases(platform::network_functions, synthetic_word), "");
    for (const auto& [vtable, routine] : {std::pair{0x5ED1FCu, &vlrx86::tr_network::V_5ed1fc_0},
                                          std::pair{0x5ED3FCu, &vlrx86::tr_network::V_5ed3fc_0}}) {
        const platform::TranslatedAlias* alias = platform::translated_alias_at(platform::network_functions, word(vtable));
        ASSERT_NE(alias, nullptr);
        EXPECT_EQ(alias->routine, routine);
    }
    platform::translated_unbind_aliases(platform::network_functions);
    g_synthetic = nullptr;
}

}  // namespace server_requests
}  // namespace velora::test
