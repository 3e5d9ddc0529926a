// Peer links through the fixture: the link status with its sessions, the
// link description, the close with the registry's removal by endpoint, the
// received-datagram step, the listener notification and the peer connection.
#include <algorithm>
#include <string>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace peer_links {

// Test slots at routines of the set whose bytes removed fit: a receive of two
// words and a handler of three.
constexpr std::uint32_t kReceiveSlot = 0x523300, kHandlerSlot = 0x523B00;
constexpr char kPlainText[] = "0123456789";  // the unflagged description, ten characters
constexpr char kFlaggedText[] = "flagged";

// Each table runs over the network set and over the bulk set, which holds
// the same bodies.
class PeerLinkTest : public NetworkTest, public ::testing::WithParamInterface<NetSet> {
protected:
    PeerLinkTest() : NetworkTest(GetParam()) {}
    std::vector<std::string> descriptions;  // the log argument of each log, or ""

    void SetUp() override {
        NetworkTest::SetUp();
        f.image32(0x619A34, {bits(0.0f)});
        f.image32(0x62806C, {bits(1.0f), bits(4294967296.0f)});
        f.image(0x60AD58, std::vector<std::uint8_t>(kPlainText, kPlainText + sizeof kPlainText));
        f.image(0x60AD68, std::vector<std::uint8_t>(kFlaggedText, kFlaggedText + sizeof kFlaggedText));
        f.block(0x85EBA0, 0x10);
        log_watch.seen = [this](TranslatedFixture& x, const PcRaceCall& c) {
            NetLog l;
            for (int i = 0; i < 4; ++i) l.site[i] = x.u32(c.args[0] + 4 * i);
            l.text = c.args[1];
            l.format = c.args[2];
            logs.push_back(l);
            // Only the link status's lines carry an argument: the description.
            const bool described = l.format == 0x60B480 || l.format == 0x60B46C || l.format == 0x60B440;
            descriptions.push_back(described ? guest_text(c.args[3]) : "");
            return 0u;
        };
    }
    std::uint32_t object(std::uint32_t refs, std::uint32_t size = 0x28) {
        const std::uint32_t vtable = f.bump(0x24);
        f.put32(vtable, kDeleter);
        const std::uint32_t o = f.bump(size);
        f.put32(o, vtable);
        f.put32(o + 4, refs);
        return o;
    }
    std::uint32_t cell(std::uint32_t v) {
        const std::uint32_t c = f.bump(4);
        f.put32(c, v);
        return c;
    }
    std::uint32_t refs(std::uint32_t o) const { return f.u32(o + 4); }
    // A peer link of a state with an endpoint (flag byte) and a peer address.
    std::uint32_t link(std::uint32_t state, std::uint32_t endpoint, std::uint32_t address = 0xFF00FF00,
                       std::uint16_t port = 7000) {
        const std::uint32_t l = object(1);
        f.put32(l + 8, state);
        f.put32(l + 0x0C, address);
        f.memory.put16(l + 0x10, port);
        f.put32(l + 0x14, endpoint);
        f.put32(l + 0x18, 0x18181818);
        f.put32(l + 0x1C, 0x1C1C1C1C);
        return l;
    }
    std::uint32_t endpoint(std::uint32_t refs_, std::uint32_t id, std::uint8_t flag = 0) {
        const std::uint32_t e = object(refs_);
        f.put32(e + 0x1C, id);
        f.put8(e + 0x20, flag);
        return e;
    }
};

// ---- Peer link status ------------------------------------------------------------------

TEST_P(PeerLinkTest, LinkAndSessionStates) {
    f.put32(0x85EBA8, f.bump(28));  // the registry made already
    const std::uint32_t chain = f.bump(0x100), heads = f.bump(4);
    f.put32(chain + 0xE0 + 4, 1);  // the session map: one bucket
    f.put32(chain + 0xE0 + 16, heads);
    const std::uint32_t session = f.bump(0x40);
    struct Case {
        const char* what;
        std::uint32_t link_state;
        int session_state;  // -1: no node, -2: a node without a session
        std::uint8_t flag;
        std::uint32_t status, line, category, format;
        const char* description;
    };
    const Case cases[] = {
        {"state 0", 0, -1, 0, 0, 0, 0, 0, ""},
        {"state 1", 1, -1, 0, 1, 0, 0, 0, ""},
        {"state 2", 2, -1, 1, 3, 90, 0x5EA764, 0x60B480, kFlaggedText},
        {"complete session", 3, 3, 0, 2, 0, 0, 0, ""},
        {"failed session", 3, 0, 0, 3, 0, 0, 0, ""},
        {"session under way", 3, 1, 0, 1, 0, 0, 0, ""},
        {"session under way 2", 3, 2, 0, 1, 0, 0, 0, ""},
        {"session state 7", 3, 7, 0, 3, 105, 0x5EA554, 0x60BBE4, ""},
        {"no session node", 3, -1, 0, 3, 106, 0x5EA554, 0x60B46C, ":7000"},
        {"node without a session", 3, -2, 0, 3, 106, 0x5EA554, 0x60B46C, ":7000"},
        {"closed, flagged endpoint", 4, -1, 1, 3, 112, 0x5EA764, 0x60B440, kFlaggedText},
        {"closed, plain endpoint", 4, -1, 0, 3, 112, 0x5EA764, 0x60B440, kPlainText},
        {"state 9", 9, -1, 0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        logs.clear();
        descriptions.clear();
        const std::uint32_t l = link(c.link_state, endpoint(1, 4, c.flag));
        f.put32(heads, 0);
        f.put32(chain + 0xE0, 0);
        if (c.session_state != -1) {
            const std::uint32_t node = f.bump(16);
            f.put32(node, c.session_state == -2 ? 0 : session);
            f.put32(node + 4, 0xFF00FF00);
            f.memory.put16(node + 8, 7000);
            f.put32(heads, node);
            f.put32(chain + 0xE0, 1);
            f.put32(session + 0x38, static_cast<std::uint32_t>(c.session_state));
        }
        // The status only reads: the link, its endpoint and the session
        // keep every byte, the description is made on the stack.
        const std::uint32_t handle = cell(l);
        const auto read = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x5690A0, chain, {handle});
        EXPECT_EQ(r.eax, c.status) << c.what;
        EXPECT_EQ(r.removed, 4u) << c.what;
        EXPECT_TRUE(read.wrote(test_support::GuestWrites())) << c.what;
        ASSERT_EQ(logs.size(), c.line != 0 ? 1u : 0u) << c.what;
        if (c.line == 0) continue;
        EXPECT_EQ(logs[0].site[2], c.line) << c.what;
        EXPECT_EQ(logs[0].site[3], c.category) << c.what;
        EXPECT_EQ(logs[0].format, c.format) << c.what;
        if (c.line == 105) {
            EXPECT_EQ(logs[0].site[0], 0x60BB6Cu);
            EXPECT_EQ(logs[0].site[1], 0x60BB90u);
            EXPECT_EQ(logs[0].text, 0x60BBD4u);
        } else {
            EXPECT_EQ(logs[0].site[0], 0x60B004u);
            EXPECT_EQ(logs[0].site[1], 0x60B3D8u);
            EXPECT_EQ(logs[0].text, 0x60B01Cu);
            EXPECT_EQ(descriptions[0], c.description) << c.what;
        }
    }
    // The registry is made on the way when it is not there yet.
    f.put32(0x85EBA8, 0);
    f.run(0x5690A0, chain, {cell(link(1, endpoint(1, 4)))});
    EXPECT_NE(f.u32(0x85EBA8), 0u);
}

TEST_P(PeerLinkTest, DescriptionAndSessionLink) {
    struct Case {
        const char* what;
        bool with_endpoint;
        std::uint8_t flag;
        std::uint32_t size;
        const char* text;
        std::uint32_t length;
    };
    for (const Case c : {Case{"four-byte buffer", true, 0, 4, "012", 10}, Case{"flagged", true, 1, 22, kFlaggedText, 7},
                         Case{"no endpoint", false, 1, 22, kPlainText, 10}}) {
        // The buffer filled, so its terminator and a byte past it show.
        const std::uint32_t buffer = f.bump(24);
        for (std::uint32_t i = 0; i < 24; ++i) f.put8(buffer + i, 0xA5);
        const std::uint32_t handle = cell(link(1, c.with_endpoint ? endpoint(1, 3, c.flag) : 0));
        const auto described = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x566FD0, 0x0BAD0000, {handle, buffer, c.size});
        EXPECT_EQ(r.eax, c.length) << c.what;
        EXPECT_EQ(r.removed, 12u);
        EXPECT_TRUE(described.wrote(test_support::GuestWrites().text(buffer, c.text))) << c.what;
    }
    // An established link is described by its address.
    const std::uint32_t buffer = f.bump(24);
    EXPECT_EQ(f.run(0x566FD0, 0, {cell(link(3, 0, 0xFF00FF00, 4321)), buffer, 22}).eax, 5u);
    EXPECT_EQ(guest_text(buffer), ":4321");

    const std::uint32_t session = f.bump(0x40), l = object(1);
    f.put32(session + 0x34, l);
    const std::uint32_t out = cell(0x77);
    const auto shared = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x56BDC0, session, {out});
    EXPECT_EQ(r.eax, out);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(shared.wrote(test_support::GuestWrites().u32(out, l).u32(l + 4, 2)));
    f.put32(session + 0x34, 0);
    const auto empty = test_support::GuestDiff::writable(f.memory);
    f.run(0x56BDC0, session, {out});
    EXPECT_TRUE(empty.wrote(test_support::GuestWrites().u32(out, 0)));
}

// ---- Peer link close -------------------------------------------------------------------

// The link status a handshake session's state stands for: none yet, in
// the request or offer phase, done; a state past those is logged and
// answers none.
TEST_P(PeerLinkTest, SessionStatesAgainstLinkStatus) {
    struct Case {
        const char* what;
        std::uint32_t state, status;
        bool logged;
    };
    const Case cases[] = {
        {"not started", 0, 3, false},
        {"request phase", 1, 1, false},
        {"offer phase", 2, 1, false},
        {"done", 3, 2, false},
        {"a state past those", 4, 3, true},
        {"a wild state", 0x80000000u, 3, true},
    };
    const std::uint32_t session = f.bump(0x60);
    for (const Case& c : cases) {
        logs.clear();
        f.put32(session + 0x38, c.state);
        const auto read = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x56B220, session, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(r.eax, c.status) << c.what;
        ASSERT_EQ(logs.size(), c.logged ? 1u : 0u) << c.what;
        if (c.logged) {
            EXPECT_EQ(logs[0].site[2], 105u) << c.what;
        }
        EXPECT_TRUE(read.wrote(test_support::GuestWrites())) << c.what << ": the state is only read";
    }
}

class PeerLinkCloseTest : public PeerLinkTest {
protected:
    std::uint32_t registry = 0;
    void SetUp() override {
        PeerLinkTest::SetUp();
        registry = f.bump(28);
        f.run(0x566D90, registry + 4, {4, bits(0.75f)});
    }
    std::uint32_t enter(std::uint32_t l, std::uint32_t e) {
        const std::uint32_t node = f.bump(12);
        f.put32(node, l);
        f.put32(node + 4, e);
        const std::uint32_t head = f.u32(registry + 4 + 16) + 4 * (f.u32(e + 0x1C) & 3);
        f.put32(node + 8, f.u32(head));
        f.put32(head, node);
        f.put32(registry + 4, f.u32(registry + 4) + 1);
        f.put32(l + 4, refs(l) + 1);
        f.put32(e + 4, refs(e) + 1);
        return node;
    }
    std::uint32_t head(std::uint32_t b) const { return f.u32(f.u32(registry + 4 + 16) + 4 * b); }
    void expect_closed(std::uint32_t l, const char* what) {
        EXPECT_EQ(f.u32(l + 8), 4u) << what;
        EXPECT_EQ(f.u32(l + 0x14), 0u) << what;
        EXPECT_EQ(f.u32(l + 0x18), 0u) << what;
        EXPECT_EQ(f.u32(l + 0x1C), 0u) << what;
    }
};

TEST_P(PeerLinkCloseTest, CloseRemovesTheEndpointsEntry) {
    // An endpoint held only by its link and the registry goes in the close.
    const std::uint32_t e = endpoint(1, 5), l = link(2, e);
    const std::uint32_t node = enter(l, e);
    frees.clear();
    const std::uint32_t lc = cell(l);
    // The entry gone (the count and its bucket emptied, the endpoint
    // deleted: the test deleter's mark), the entry's reference to the link
    // let go; the link closed, its endpoint and value words cleared.
    const std::uint32_t bucket = f.u32(registry + 4 + 16) + 4 * 1;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x567720, registry, {lc});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(registry + 4, 0)
                               .u32(bucket, 0)
                               .u32(e + 4, 0xDDDD)
                               .u32(l + 4, 1)
                               .u32(l + 8, 4)
                               .u32(l + 0x14, 0)
                               .u32(l + 0x18, 0)
                               .u32(l + 0x1C, 0)));
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(registry + 4), 0u);
    EXPECT_EQ(head(1), 0u);
    EXPECT_EQ(frees, std::vector<std::uint32_t>{node});
    expect_closed(l, "entered");
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{e});
    EXPECT_EQ(refs(l), 1u);  // the caller's
    // And then it reports finished.
    const std::uint32_t lc2 = cell(l);
    const auto again = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x567720, registry, {lc2}).eax & 0xFF, 1u);  // a second close reads no id
    EXPECT_TRUE(again.wrote(test_support::GuestWrites())) << "closed already: nothing";
    expect_closed(l, "closed twice");
}

TEST_P(PeerLinkCloseTest, AnEndpointWithoutAnEntryAndSharedBuckets) {
    // Another endpoint in the same bucket (ids 9 and 5 in bucket 1 of 4).
    const std::uint32_t other = endpoint(1, 9), other_link = link(3, other);
    enter(other_link, other);
    const std::uint32_t e = endpoint(2, 5), l = link(3, e);
    const std::uint32_t c1 = cell(l);
    // No entry: the link closed and its reference to the endpoint let go.
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x567720, registry, {c1});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(e + 4, 1).u32(l + 8, 4).u32(l + 0x14, 0).u32(l + 0x18, 0).u32(l + 0x1C, 0)));
    EXPECT_EQ(f.u32(registry + 4), 1u);
    EXPECT_NE(head(1), 0u);
    expect_closed(l, "no entry");
    EXPECT_EQ(refs(e), 1u);
    EXPECT_TRUE(deleted.empty());
    // Two entries in one bucket, the second matching: the first keeps its
    // place, its next becomes the removed node's next.
    const std::uint32_t e5 = endpoint(1, 5), l5 = link(3, e5);
    const std::uint32_t second = enter(l5, e5);
    const std::uint32_t e1 = endpoint(1, 1), l1 = link(3, e1);
    const std::uint32_t first = enter(l1, e1);
    ASSERT_EQ(f.u32(first + 8), second);
    const std::uint32_t after = f.u32(second + 8);
    const std::uint32_t c2 = cell(l5);
    // The second entry unlinked (the count one less), the endpoint deleted
    // as both its references go, the link's entry reference let go, the
    // link closed.
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x567720, registry, {c2});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(registry + 4, 2)
                               .u32(first + 8, after)
                               .u32(e5 + 4, 0xDDDD)
                               .u32(l5 + 4, 1).u32(l5 + 8, 4).u32(l5 + 0x14, 0).u32(l5 + 0x18, 0).u32(l5 + 0x1C, 0)));
    EXPECT_EQ(head(1), first);
    EXPECT_EQ(f.u32(first + 8), after);
    EXPECT_EQ(f.u32(registry + 4), 2u);
    // The removal alone: an empty reference removes nothing.
    const std::uint32_t c3 = cell(0);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x567330, registry + 4, {c3}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "an empty reference";
    const std::uint32_t held = refs(e1);
    const std::uint32_t c4 = cell(e1);
    // The first entry unlinked (its bucket takes its next), the count one
    // less, the entry's references to the endpoint and the link let go.
    const std::uint32_t bucket = f.u32(registry + 4 + 16) + 4 * 1, link_refs = refs(l1);
    diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x567330, registry + 4, {c4});
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(registry + 4, 1).u32(bucket, after).u32(e1 + 4, held - 1).u32(l1 + 4, link_refs - 1)));
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(registry + 4), 1u);
    EXPECT_EQ(refs(e1), held - 1) << "the entry's one reference let go";
    // Removed already: nothing found, nothing let go.
    const std::uint32_t c5 = cell(e1);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x567330, registry + 4, {c5}).eax & 0xFF, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "removed already";
    EXPECT_EQ(f.u32(registry + 4), 1u);
    EXPECT_EQ(refs(e1), held - 1);
}

// ---- Received datagram ------------------------------------------------------------------

class ReceivedDatagramTest : public PeerLinkTest {
protected:
    std::uint32_t manager = 0, conn = 0, peer = 0;
    std::uint32_t waiting = 0;  // bytes the receive places
    std::uint32_t status = 0;
    struct Handled {
        std::uint32_t link, link_refs, length;
        std::uint8_t first;
    };
    std::vector<Handled> handled;
    std::vector<std::string> order;
    void SetUp() override {
        PeerLinkTest::SetUp();
        const std::uint32_t mv = f.bump(16);
        f.put32(mv + 12, kHandlerSlot);
        manager = f.bump(16);
        f.put32(manager, mv);
        const std::uint32_t cv = f.bump(0x24);
        f.put32(cv, kDeleter);
        f.put32(cv + 0x1C, kSlotBare);
        f.put32(cv + 0x20, kReceiveSlot);
        conn = f.bump(0x68);
        f.run(0x55AAE0, conn, {});
        f.put32(conn, cv);
        peer = object(1);
        f.put32(conn + 0x0C, peer);
        f.put32(conn + 4, 2);
        f.stand_in(kReceiveSlot, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.args[1], 1304u);
            for (std::uint32_t i = 0; i < waiting && i < 1304; ++i) x.put8(c.args[0] + i, static_cast<std::uint8_t>(i + 1));
            return waiting;
        });
        f.stand_in(kHandlerSlot, 12, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t l = x.u32(c.args[0]);
            handled.push_back({l, l != 0 ? x.u32(l + 4) : 0, c.args[2], x.u8(c.args[1])});
            order.push_back("handler");
            return status;
        });
        f.stand_in(kSlotBare, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            order.push_back("error notice");
            return 0u;
        });
        f.stand_in(kDeleter, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            deleted.push_back(c.ecx);
            order.push_back("deleted");
            return 0u;
        });
    }
};

TEST_P(ReceivedDatagramTest, StatusesAndTheirLogs) {
    struct Case {
        std::int32_t status;
        std::uint32_t line, category, format;
        bool notice;
    };
    const Case cases[] = {{0, 0, 0, 0, false},     {5, 0, 0, 0, false},
                          {-1, 261, 0x5EA6B8, 0x607F2C, false}, {-2, 265, 0x5EA6B8, 0x608448, false},
                          {-3, 253, 0x5EA6B8, 0x607F80, false}, {-4, 0, 0, 0, false},
                          {-5, 0, 0, 0, false},    {-6, 0, 0, 0, false},
                          {-7, 256, 0x5EA764, 0x607F3C, true},  {-8, 275, 0x5EA6B8, 0x607F2C, false},
                          {-100, 275, 0x5EA6B8, 0x607F2C, false}};
    std::uint32_t counted_bytes = 0;
    for (const Case& c : cases) {
        logs.clear();
        handled.clear();
        order.clear();
        waiting = 100;
        status = static_cast<std::uint32_t>(c.status);
        f.put32(conn + 4, 2);  // the connection's own and the by-value copy
        const auto received = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x55CC60, manager, {conn});
        EXPECT_EQ(r.eax, 100u) << c.status;
        EXPECT_EQ(r.removed, 4u);
        counted_bytes += 128;
        // The bytes counted and the by-value reference let go; the datagram
        // is received into the step's frame, the link's reference given back.
        EXPECT_TRUE(received.wrote(test_support::GuestWrites().u32(conn + 0x10, counted_bytes).u32(conn + 4, 1)))
            << c.status;
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(handled[0].link, peer);
        EXPECT_EQ(handled[0].link_refs, 2u);  // the step's own copy while the handler runs
        EXPECT_EQ(handled[0].length, 100u);
        EXPECT_EQ(handled[0].first, 1u);
        EXPECT_EQ(refs(peer), 1u);
        EXPECT_EQ(refs(conn), 1u);
        ASSERT_EQ(logs.size(), c.line != 0 ? 1u : 0u) << c.status;
        if (c.line != 0) {
            EXPECT_EQ(logs[0].site[0], 0x6083B8u);
            EXPECT_EQ(logs[0].site[1], 0x608458u);
            EXPECT_EQ(logs[0].site[2], c.line);
            EXPECT_EQ(logs[0].site[3], c.category);
            EXPECT_EQ(logs[0].text, 0x608408u);
            EXPECT_EQ(logs[0].format, c.format);
        }
        EXPECT_EQ(std::count(order.begin(), order.end(), "error notice"), c.notice ? 1 : 0) << c.status;
    }
}

// One byte received counts as 29, its header's 28 with it; the answer is
// the byte whatever the handler's status.
TEST_P(ReceivedDatagramTest, AOneByteDatagramCountsTwentyNine) {
    waiting = 1;
    for (const std::int32_t st : {0, -5}) {
        handled.clear();
        status = static_cast<std::uint32_t>(st);
        f.put32(conn + 0x10, 0);
        f.put32(conn + 4, 2);
        // The 29 bytes counted and the by-value reference let go.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x55CC60, manager, {conn}).eax, 1u) << st;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(conn + 0x10, 29).u32(conn + 4, 1))) << st;
        EXPECT_EQ(f.u32(conn + 0x10), 29u) << st;
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(handled[0].length, 1u);
        EXPECT_EQ(handled[0].first, 1u);
    }
    EXPECT_TRUE(logs.empty());
}

TEST_P(ReceivedDatagramTest, NothingWaitingAnEmptyLinkAndTheLastReference) {
    waiting = 0;
    f.put32(conn + 0x10, 7);
    // Nothing waiting: the by-value reference let go, nothing counted.
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55CC60, manager, {conn}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(conn + 4, 1)));
    EXPECT_TRUE(handled.empty());
    EXPECT_EQ(f.u32(conn + 0x10), 7u);
    EXPECT_EQ(refs(peer), 1u);
    EXPECT_EQ(refs(conn), 1u);
    // No peer link: the handler sees an empty reference.
    f.put32(conn + 0x0C, 0);
    f.put32(conn + 4, 2);
    waiting = 3;
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x55CC60, manager, {conn});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(conn + 0x10, 7 + 3 + 28).u32(conn + 4, 1)));
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0].link, 0u);
    // The by-value reference the last: the connection goes after the handler.
    order.clear();
    f.put32(conn + 4, 1);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x55CC60, manager, {conn});
    // Its count 0 as the test's deleter, which marks nothing, takes it.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(conn + 0x10, 7 + 2 * (3 + 28)).u32(conn + 4, 0)));
    EXPECT_EQ(order, (std::vector<std::string>{"handler", "deleted"}));
    // A receive that answers more than the buffer holds is refused before
    // the handler sees it.
    handled.clear();
    f.put32(conn + 4, 2);
    waiting = 1305;
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x55CC60, manager, {conn}), std::runtime_error);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "refused before anything is counted";
    EXPECT_TRUE(handled.empty());
}

// ---- Listener notification ---------------------------------------------------------------

TEST_P(PeerLinkTest, ListenerNotification) {
    struct Heard {
        std::uint32_t slot, listener, arg, refs;
    };
    std::vector<Heard> heard;
    std::uint32_t conn = 0, array = 0, late = 0;
    bool add_late = false;
    for (const std::uint32_t slot : {kSlotOne, kSlotTwo})
        f.stand_in(slot, 4, [&, slot](TranslatedFixture& x, const PcRaceCall& c) {
            heard.push_back({slot, c.ecx, c.args[0], x.u32(c.args[0] + 4)});
            if (add_late && heard.size() == 1) {
                x.put32(x.u32(array) + 4 * x.u32(array + 8), late);
                x.put32(array + 8, x.u32(array + 8) + 1);
            }
            return 0u;
        });
    const std::uint32_t lv = f.bump(16);
    f.put32(lv + 4, kSlotOne);
    f.put32(lv + 12, kSlotTwo);
    auto listener = [&] {
        const std::uint32_t o = f.bump(8);
        f.put32(o, lv);
        return o;
    };
    struct Case {
        const char* what;
        std::uint32_t state, listeners;
        bool late;
        std::uint32_t slot, after;
    };
    for (const Case c : {Case{"nothing to report", 0, 2, false, 0, 0}, Case{"came up, none", 1, 0, false, 0, 2},
                         Case{"came up, two", 1, 2, false, kSlotOne, 2}, Case{"told", 2, 2, false, 0, 2},
                         Case{"went down, two", 3, 2, false, kSlotTwo, 4}, Case{"told of the fall", 4, 2, false, 0, 4},
                         Case{"one added meanwhile", 1, 1, true, kSlotOne, 2}}) {
        heard.clear();
        conn = f.bump(0x68);
        f.run(0x55AAE0, conn, {});
        array = conn + 0x50;
        const std::uint32_t data = f.bump(16);
        f.put32(array, data);
        f.put32(array + 4, 4);
        std::vector<std::uint32_t> ls;
        for (std::uint32_t i = 0; i < c.listeners; ++i) {
            ls.push_back(listener());
            f.put32(data + 4 * i, ls.back());
        }
        f.put32(array + 8, c.listeners);
        late = listener();
        add_late = c.late;
        if (c.late) ls.push_back(late);
        f.put32(conn + 0x60, c.state);
        // The state moved on; each listener told holds a reference of its
        // own; a listener the first one adds (the test's writes) is told too.
        test_support::GuestWrites want;
        if (c.after != c.state) want.u32(conn + 0x60, c.after);
        if (c.slot != 0 && !ls.empty()) want.u32(conn + 4, static_cast<std::uint32_t>(ls.size()));
        if (c.late) want.u32(data + 4 * c.listeners, late).u32(array + 8, c.listeners + 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x5615E0, conn, {}).removed, 0u);
        EXPECT_TRUE(diff.wrote(want)) << c.what;
        EXPECT_EQ(f.u32(conn + 0x60), c.after) << c.what;
        ASSERT_EQ(heard.size(), c.slot != 0 ? ls.size() : 0u) << c.what;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].slot, c.slot) << c.what;
            EXPECT_EQ(heard[i].listener, ls[i]) << c.what;
            EXPECT_EQ(heard[i].arg, conn);
            EXPECT_EQ(heard[i].refs, i + 1) << c.what;  // each with a reference of its own
        }
        EXPECT_TRUE(logs.empty());
    }
}

// ---- Peer connection ----------------------------------------------------------------------

struct Clock {
    std::uint64_t now = 0;
    std::uint8_t next_byte = 0x10;
};
Clock* g_clock = nullptr;

bool peer_imports(vlrx86::Cpu& cpu, std::uint32_t target) {
    if (g_clock == nullptr) return false;
    if (target == kRandomBytesThunk) {
        const std::uint32_t buffer = platform::translated_arg(cpu, 2), count = platform::translated_arg(cpu, 1);
        for (std::uint32_t i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, g_clock->next_byte++);
        platform::translated_return(cpu, 1, 12);
        return true;
    }
    if (target == 0xFA20000 + 4 * 63) {
        const std::uint32_t a = platform::translated_arg(cpu, 0);
        vlrx86::wr32(cpu, a, static_cast<std::uint32_t>(g_clock->now));
        vlrx86::wr32(cpu, a + 4, static_cast<std::uint32_t>(g_clock->now >> 32));
        platform::translated_return(cpu, 1, 4);
        return true;
    }
    return false;
}

class PeerConnectionTest : public PeerLinkTest {
protected:
    Clock clock;
    void SetUp() override {
        PeerLinkTest::SetUp();
        f.block(0x85DEC0, 0x20);
        f.put32(0x85DEB8, kRandomSourceObject);
        f.image32(0x596004, {kRandomBytesThunk});
        f.image32(0x5960FC, {0xFA20000 + 4 * 63});
        g_clock = &clock;
        f.module.import_hook = &peer_imports;
    }
    void TearDown() override { g_clock = nullptr; }
    std::uint64_t u64(std::uint32_t a) const { return f.u32(a) | std::uint64_t{f.u32(a + 4)} << 32; }
    // The id 0x525A30 draws from the next four bytes.
    std::uint32_t next_id() {
        const std::uint8_t saved = clock.next_byte;
        const std::uint32_t id = f.run(0x525A30, kRandomSourceObject, {}).eax;
        clock.next_byte = saved;
        return id;
    }
    // A node of a list {head, tail, count} at `list`, next at `next_at`.
    std::uint32_t append(std::uint32_t list, std::uint32_t size, std::uint32_t next_at, std::uint32_t value) {
        const std::uint32_t n = f.bump(size), tail = f.u32(list + 4);
        f.put32(n, value);
        f.put32(n + next_at + 4, tail);
        if (tail != 0) f.put32(tail + next_at, n); else f.put32(list, n);
        f.put32(list + 4, n);
        f.put32(list + 8, f.u32(list + 8) + 1);
        return n;
    }
};

TEST_P(PeerConnectionTest, BuiltReset) {
    const std::uint32_t pc = f.bump(312);
    for (std::uint32_t i = 0; i < 312; i += 4) f.put32(pc + i, 0xAAAAAAAA);
    clock.now = 0x0000000200000010ull;
    const std::uint32_t id = next_id();
    const auto built = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x5602A0, pc, {});
    EXPECT_EQ(r.eax, pc);
    EXPECT_EQ(r.removed, 0u);
    // Every member the construction and its reset write, and nothing else:
    // the counter's upper half, the word after the id, the flags' padding
    // and the last word keep the fill.
    test_support::GuestWrites w;
    w.u32(pc, 0x608DC8);
    for (std::uint32_t at = 4; at < 0x10; at += 4) w.u32(pc + at, 0);
    // The base's statistics record.
    for (std::uint32_t at = 0; at < 0x40; at += 4)
        w.u32(pc + 0x10 + at, at == 0x20 || at == 0x28 ? 0xFFFFFFFF : at == 0x38 ? 0xBF800000 : 0);
    for (std::uint32_t at = 0x50; at < 0x6C; at += 4) w.u32(pc + at, 0);  // listeners, +0x5C, state, +0x64, +0x68
    w.u32(pc + 0x6C, 0x609CBC).u16(pc + 0x70, 0).u32(pc + 0x74, 0).u32(pc + 0x78, 0).u32(pc + 0x7C, 0);
    w.u32(pc + 0x80, 0x609C28).u32(pc + 0x84, 0xFFFFFFFF).u32(pc + 0x88, 0).u32(pc + 0x8C, 0).u32(pc + 0x90, 0);
    w.u32(pc + 0x94, 0).u32(pc + 0x98, 0).u32(pc + 0x9C, 0);
    for (const std::uint32_t t : {0xA0u, 0xB0u})
        w.u32(pc + t, static_cast<std::uint32_t>(clock.now))
            .u32(pc + t + 4, static_cast<std::uint32_t>(clock.now >> 32))
            .u32(pc + t + 8, 0)
            .u32(pc + t + 12, 0);
    w.u32(pc + 0xC0, 0).u32(pc + 0xC4, id).u32(pc + 0xC8, 0);
    for (const std::uint32_t t : {0xD0u, 0xE8u, 0x100u, 0x118u})
        for (std::uint32_t at = 0; at < 16; at += 4) w.u32(pc + t + at, 0);
    for (const std::uint32_t flag : {0xE0u, 0xF8u, 0x110u}) w.u8(pc + flag, 0);
    w.u32(pc + 0x128, 0).u32(pc + 0x12C, 0).u32(pc + 0x130, 0);
    EXPECT_TRUE(built.wrote(w));
    EXPECT_TRUE(logs.empty());

    // A reset with three tagged elements, two counted and one marked.
    std::vector<std::uint32_t> tagged, tagged_nodes;
    for (std::uint32_t i = 0; i < 3; ++i) {
        tagged.push_back(object(i == 1 ? 2 : 1));
        tagged_nodes.push_back(append(pc + 0x94, 16, 8, tagged.back()));
        f.put32(tagged_nodes.back() + 4, 0x7A90 + i);
    }
    const std::uint32_t counted_one = object(1), counted_two = object(1), marked = object(1);
    const std::uint32_t one_node = append(pc + 0x6C + 8, 12, 4, counted_one);
    const std::uint32_t two_node = append(pc + 0x6C + 8, 12, 4, counted_two);
    const std::uint32_t marked_node = append(pc + 0x80 + 8, 12, 4, marked);
    f.memory.put16(pc + 0x70, 9);
    f.put32(pc + 0x84, 5);
    f.put32(pc + 0xD0, 0x1234);
    f.put32(pc + 0xB8, 0x99);
    for (const std::uint32_t flag : {0xE0u, 0xF8u, 0x110u}) f.put8(pc + flag, 1);
    f.put32(pc + 0xC0, 0xC0C0);
    clock.now = 0x0000000300000020ull;
    frees.clear();
    deleted.clear();
    const std::uint32_t id2 = next_id();
    // The three lists popped empty: each node's element let go (its word
    // emptied when that was its last reference: the test deleter's mark),
    // each later node's previous word cleared as the one before it goes;
    // the lists' words, the 16-bit word 0, the word +0x84 -1, both stamps
    // the counter's 64 bits, the new id, the three timers' flags cleared.
    test_support::GuestWrites want;
    for (const std::uint32_t list : {0x74u, 0x88u, 0x94u})
        for (std::uint32_t w = 0; w < 12; w += 4) want.u32(pc + list + w, 0);
    want.u16(pc + 0x70, 0).u32(pc + 0x84, 0xFFFFFFFF);
    for (const std::uint32_t stamp : {0xA0u, 0xB0u})
        want.u32(pc + stamp, static_cast<std::uint32_t>(clock.now)).u32(pc + stamp + 4, static_cast<std::uint32_t>(clock.now >> 32));
    want.u32(pc + 0xC4, id2);
    for (const std::uint32_t flag : {0xE0u, 0xF8u, 0x110u}) want.u8(pc + flag, 0);
    for (std::uint32_t i = 0; i < 3; ++i) {
        if (i != 1) want.u32(tagged_nodes[i], 0).u32(tagged[i] + 4, 0xDDDD);
        if (i != 0) want.u32(tagged_nodes[i] + 12, 0);
    }
    want.u32(tagged[1] + 4, 1);
    want.u32(one_node, 0).u32(counted_one + 4, 0xDDDD).u32(two_node, 0).u32(two_node + 8, 0).u32(counted_two + 4, 0xDDDD);
    want.u32(marked_node, 0).u32(marked + 4, 0xDDDD);
    auto diff = test_support::GuestDiff::writable(f.memory);
    const auto reset = f.run(0x560170, pc, {});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(reset.eax, id2);
    EXPECT_NE(id2, id);  // fresh bytes each reset
    EXPECT_EQ(f.u32(pc + 0xC4), id2);
    // The set's own release ran once per element: the tagged one of two
    // references keeps one, the others went at their last.
    EXPECT_EQ(refs(tagged[1]), 1u);
    for (const std::uint32_t o : {tagged[0], tagged[2], marked, counted_one, counted_two}) EXPECT_EQ(refs(o), 0xDDDDu);
    EXPECT_EQ(deleted, (std::vector<std::uint32_t>{tagged[0], tagged[2], marked, counted_one, counted_two}));
    EXPECT_EQ(frees.size(), 6u);
    for (const std::uint32_t list : {0x94u, 0x74u, 0x88u})
        EXPECT_EQ(f.read(pc + list, 12), std::vector<std::uint8_t>(12, 0)) << std::hex << list;
    EXPECT_EQ(f.u16(pc + 0x70), 0u);
    EXPECT_EQ(f.u32(pc + 0x84), 0xFFFFFFFFu);
    EXPECT_EQ(u64(pc + 0xA0), clock.now);
    EXPECT_EQ(u64(pc + 0xB0), clock.now);
    EXPECT_EQ(f.u32(pc + 0xB8), 0x99u);  // second counts kept
    EXPECT_EQ(f.u32(pc + 0xD0), 0x1234u);  // timers 3 to 6 kept, only their flags cleared
    for (const std::uint32_t flag : {0xE0u, 0xF8u, 0x110u}) EXPECT_EQ(f.u8(pc + flag), 0u);
    EXPECT_EQ(f.u32(pc + 0xC0), 0xC0C0u);
    EXPECT_TRUE(logs.empty());
    // Reset again on the emptied lists: nothing let go or freed, a fresh id.
    frees.clear();
    deleted.clear();
    const std::uint32_t id3 = next_id();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x560170, pc, {}).eax, id3);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(pc + 0xC4, id3))) << "the new id alone";
    EXPECT_NE(id3, id2);
    EXPECT_TRUE(frees.empty());
    EXPECT_TRUE(deleted.empty());
    for (const std::uint32_t list : {0x94u, 0x74u, 0x88u})
        EXPECT_EQ(f.read(pc + list, 12), std::vector<std::uint8_t>(12, 0)) << std::hex << list;
    EXPECT_EQ(f.u32(pc + 0x84), 0xFFFFFFFFu);
    // A list whose count its nodes do not back is refused, not spun on.
    f.put32(pc + 0x9C, 1);
    EXPECT_THROW(f.run(0x560170, pc, {}), std::runtime_error);
}

TEST_P(PeerConnectionTest, QueuesOneWordValueAndStageInterface) {
    const std::uint32_t q = f.bump(20);
    for (std::uint32_t i = 0; i < 20; i += 4) f.put32(q + i, 0x55555555);
    // The counter queue: its vtable, its 16-bit counter (the two bytes
    // after it kept) and its empty list.
    const auto counter = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x5634B0, q, {}).eax, q);
    EXPECT_TRUE(counter.wrote(
        test_support::GuestWrites().u32(q, 0x609CBC).u16(q + 4, 0).u32(q + 8, 0).u32(q + 12, 0).u32(q + 16, 0)));
    // An empty queue: nothing removed, nothing reported, nothing written.
    const auto drained = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x563480, q, {}).eax, 0u);
    EXPECT_TRUE(drained.wrote(test_support::GuestWrites()));
    // The marker queue over the counter queue's bytes: the list's words
    // are 0 already, so the filled ones stand in for them again.
    for (std::uint32_t i = 8; i < 20; i += 4) f.put32(q + i, 0x55555555);
    const auto marker = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x562DA0, q, {}).eax, q);
    EXPECT_TRUE(marker.wrote(test_support::GuestWrites()
                                 .u32(q, 0x609C28)
                                 .u32(q + 4, 0xFFFFFFFF)
                                 .u32(q + 8, 0)
                                 .u32(q + 12, 0)
                                 .u32(q + 16, 0)));
    f.put32(q + 4, 3);
    const auto cleared = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x562D60, q, {}).eax, 0u);
    EXPECT_TRUE(cleared.wrote(test_support::GuestWrites().u32(q + 4, 0xFFFFFFFF)));
    EXPECT_TRUE(logs.empty());
    // The word store and the chain component's base: one word each, the
    // filled word after it kept.
    const std::uint32_t w = f.bump(8);
    f.put32(w + 4, 0xA5A5A5A5);
    const auto stored = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x566230, w, {0x12345678});
    EXPECT_EQ(r.eax, w);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_TRUE(stored.wrote(test_support::GuestWrites().u32(w, 0x12345678)));
    const auto based = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x56EDA0, w, {}).eax, w);
    EXPECT_TRUE(based.wrote(test_support::GuestWrites().u32(w, 0x60D004)));
}

INSTANTIATE_TEST_SUITE_P(Sets, PeerLinkTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, PeerLinkCloseTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, ReceivedDatagramTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, PeerConnectionTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace peer_links
}  // namespace velora::test
