// The LAN transport's translations in the fixture, where what leaves the set
// is stood in and recorded: the sockets' Winsock calls, the registers and
// words the lobby handlers and the host messages' rebuild are called with,
// the bytes each routine removes, and the receive loop giving the guest
// stack, registers and exception chain back when a datagram's handling
// fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <vector>

#include "bridge/malformed_datagram.h"
#include "support/guest_ranges.h"
#include "support/translated_fixture.h"
#include "translated/network/network_set.h"

namespace velora::test::lan_transport_fixture {
namespace {

using Fixture = TranslatedFixture;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kScratch = 0x0B000000, kTib = 0x0C100000;
constexpr std::uint32_t kSession = kScratch + 0x100, kOwn = kScratch + 0x1000, kPeer = kScratch + 0x2000;
constexpr std::uint32_t kView = kScratch + 0x3000, kViewBytes = kScratch + 0x3100, kAddress = kScratch + 0x3200;
constexpr std::uint32_t kThunks = 0x400500;
constexpr std::uint32_t thunk(std::uint32_t slot) { return kThunks + 4 * slot; }
// The bytes each Winsock slot removes.
constexpr std::uint32_t kSlotPops[20] = {0, 24, 24, 4, 12, 4, 12, 12, 4, 0, 0, 0, 0, 0, 0, 0, 0, 36, 0, 20};

const platform::TranslatedPops* transport_pops() {
    static const std::vector<platform::TranslatedPops> table = [] {
        std::vector<platform::TranslatedPops> t;
        for (std::uint32_t slot = 1; slot < 20; ++slot)
            if (kSlotPops[slot] != 0) t.push_back({thunk(slot), kSlotPops[slot]});
        for (const platform::TranslatedPops* p = platform::network_pops_table(); p->x86 != 0; ++p) t.push_back(*p);
        std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
        t.push_back({0, 0});
        return t;
    }();
    return table.data();
}

class LanTransportFixture : public ::testing::Test {
protected:
    Fixture f{platform::network_functions, transport_pops()};
    std::vector<std::uint32_t> slots;  // the Winsock slots called, in order
    std::deque<Bytes> waiting;
    std::vector<Bytes> sent;

    void SetUp() override {
        f.block(kScratch, 0x4000);
        f.block(0x7D6880, 0x80);  // the session word
        f.block(0x65B510, 0x20);  // the socket words
        f.block(0x830BE0, 0x40);  // the LAN link listener
        f.block(0x988DC0, 0x20);  // the lobby session's bytes
        f.block(kTib, 0x40);
        f.put32(kTib, 0xFFFFFFFF);
        f.module.tib = kTib;
        f.image32(0x627C48, {0x491900});
        std::vector<std::uint32_t> words;
        for (std::uint32_t slot = 0; slot < 20; ++slot) words.push_back(thunk(slot));
        f.image32(0x5961F8, words);
        for (std::uint32_t w : {0x65B51Cu, 0x65B520u, 0x65B524u}) f.put32(w, 0xFFFFFFFF);
        // Byte-order swaps.
        for (std::uint32_t slot : {3u, 5u})
            f.stand_in(thunk(slot), 4, [this, slot](Fixture&, const PcRaceCall& c) {
                slots.push_back(slot);
                return ((c.args[0] & 0xFF) << 8) | ((c.args[0] >> 8) & 0xFF);
            });
        f.stand_in(thunk(1), 24, [this](Fixture& x, const PcRaceCall& c) {
            sent.push_back(x.read(c.args[1], c.args[2]));
            return c.args[2];
        });
        f.stand_in(thunk(2), 24, [this](Fixture& x, const PcRaceCall& c) {
            if (waiting.empty()) return 0xFFFFFFFFu;
            const Bytes d = waiting.front();
            waiting.pop_front();
            x.write(c.args[1], d);
            x.memory.put16(c.args[4], 2);
            x.memory.put16(c.args[4] + 2, 0xEFA1);
            x.put32(c.args[4] + 4, 0x0300000A);
            return static_cast<std::uint32_t>(d.size());
        });
    }

    void session(bool hosting) {
        f.put32(0x7D68AC, kSession);
        f.put32(kSession + 0x14, 2);
        f.put32(kSession + 0x18, kOwn);
        f.put32(kSession + 0x1C, kPeer);
        f.put32(kSession + 0x58, kOwn);
        f.put32(kSession + 0x5C, hosting ? kOwn : kPeer);
        f.put8(kSession + 7, hosting ? 1 : 0);
        f.memory.put16(kOwn, 4);
        f.memory.put16(kPeer, 8);
        f.put32(kOwn + 8, 1);
        f.put32(kPeer + 8, 3);
    }
    std::uint32_t view(const Bytes& bytes) {
        f.write(kViewBytes, bytes);
        f.put32(kView, kViewBytes);
        f.put32(kView + 4, static_cast<std::uint32_t>(bytes.size()));
        f.put32(kView + 8, static_cast<std::uint32_t>(bytes.size()));
        f.put32(kView + 12, 1);
        return kView;
    }
};

// The sockets of a kind through the game's imports: each step in order,
// the broadcast option on kind 1 alone, and a failed step closing the
// half-open socket.
TEST_F(LanTransportFixture, SocketsThroughTheWinsockImports) {
    std::uint32_t next = 5, refuse = 0;
    std::uint32_t bound_port = 0, option_value = 0;
    f.stand_in(thunk(4), 12, [&](Fixture&, const PcRaceCall& c) {
        slots.push_back(4);
        EXPECT_EQ(c.args[0], 2u);
        EXPECT_EQ(c.args[1], 2u);
        EXPECT_EQ(c.args[2], 17u);
        return next++;
    });
    f.stand_in(thunk(19), 20, [&](Fixture& x, const PcRaceCall& c) {
        slots.push_back(19);
        EXPECT_EQ(c.args[1], 0xFFFFu);
        EXPECT_EQ(c.args[2], 0x20u);
        option_value = x.u32(c.args[3]);
        return refuse == 19 ? 0xFFFFFFFFu : 0u;
    });
    f.stand_in(thunk(6), 12, [&](Fixture& x, const PcRaceCall& c) {
        slots.push_back(6);
        EXPECT_EQ(x.u16(c.args[1]), 2u);
        EXPECT_EQ(x.u32(c.args[1] + 4), 0u);
        EXPECT_EQ(c.args[2], 16u);
        bound_port = x.u16(c.args[1] + 2);
        return refuse == 6 ? 0xFFFFFFFFu : 0u;
    });
    f.stand_in(thunk(7), 12, [&](Fixture& x, const PcRaceCall& c) {
        slots.push_back(7);
        EXPECT_EQ(c.args[1], 0x8004667Eu);
        EXPECT_EQ(x.u32(c.args[2]), 1u);
        return refuse == 7 ? 0xFFFFFFFFu : 0u;
    });
    f.stand_in(thunk(8), 4, [&](Fixture&, const PcRaceCall&) {
        slots.push_back(8);
        return 0u;
    });
    struct Case {
        std::uint32_t kind, refused, word, answer;
        std::vector<std::uint32_t> slots;
        std::uint16_t port;  // in network order, as bound
    };
    const Case cases[] = {
        {7, 0, 0x65B51C, 5, {4, 5, 6, 7}, 0xEFA1},
        {0, 0, 0x65B51C, 5, {}, 0},
        {1, 19, 0x65B520, 0xFFFFFFFF, {4, 19, 8}, 0},
        {1, 0, 0x65B520, 7, {4, 19, 5, 6, 7}, 0xF0A1},
        {2, 6, 0x65B524, 0xFFFFFFFF, {4, 5, 6, 8}, 0xF1A1},
        {2, 7, 0x65B524, 0xFFFFFFFF, {4, 5, 6, 7, 8}, 0xF1A1},
        {2, 0, 0x65B524, 10, {4, 5, 6, 7}, 0xF1A1},
    };
    for (const Case& c : cases) {
        slots.clear();
        bound_port = 0;
        refuse = c.refused;
        const Fixture::Result r = f.run(0x491990, 0, {c.kind});
        EXPECT_EQ(r.eax, c.answer) << c.kind;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(c.word), c.answer) << c.kind;
        EXPECT_EQ(slots, c.slots) << c.kind << " refusing " << c.refused;
        if (!c.slots.empty() && c.refused != 19) {
            EXPECT_EQ(bound_port, c.port) << c.kind;
        }
    }
    EXPECT_EQ(option_value, 1u);
}

// The host messages' rebuild: messages 0 to 3, 4 once a race started,
// each by its own writer into its own buffer (its type byte first). The
// lobby records' handlers that the dispatchers reach have their own tests.
TEST_F(LanTransportFixture, HostMessagesRebuild) {
    f.block(0x659930, 0x20);
    f.put32(0x659944, 1);  // the network mode: racing
    session(true);
    constexpr std::uint32_t kMessages = 0x63AFB0, kMessageBytes = 0x530, kTrackingClass = 0x400600;
    f.block(kMessages, kMessageBytes * 8);
    f.image32(kTrackingClass, {0x491940});
    for (std::uint32_t k = 0; k < 8; ++k) {
        const std::uint32_t b = kMessages + kMessageBytes * k;
        f.put32(b, kTrackingClass);
        f.put32(b + 4, b + 24);
        f.put32(b + 12, 1304);
    }
    f.stand_in(0x491890, 0, [](Fixture& x, const PcRaceCall& c) {
        x.put32(c.ecx + 8, 0);
        x.put32(c.ecx + 16, 0);
        return 0u;
    });
    f.block(0x65A780, 0x80);  // the race settings
    f.block(0x850B00, 0x40);  // the line-up table's race and count
    f.put32(0x850B30, 2);     // the line-up already made for race 2
    auto content = [&](std::uint32_t k) {
        const std::uint32_t b = kMessages + kMessageBytes * k;
        return f.read(f.u32(b + 4), f.u32(b + 8));
    };
    for (std::uint32_t race : {0u, 2u}) {
        f.put32(0x7D68A4, race);
        const Fixture::Result r = f.run(0x5163C0, 0, {});
        EXPECT_EQ(r.eax, 100u);
        EXPECT_EQ(f.u32(kSession + 0xA4), 100u);
        EXPECT_EQ(content(4).empty(), race == 0) << race;
    }
    const std::size_t sizes[5] = {5, 5 + 40, 5 + 2 * 3, 5, 5 + 4 + 4 + 40 + 1 + 1};
    for (std::uint32_t k = 0; k < 5; ++k) {
        const Bytes c = content(k);
        ASSERT_EQ(c.size(), sizes[k]) << k;
        EXPECT_EQ(c[0], k);
        EXPECT_EQ(f.u32(kSession + 104 + 4 * k), 1u) << "spent once, on the first build: " << k;
        EXPECT_EQ(f.u8(kPeer + 600 + k), 1) << k;
        EXPECT_EQ(f.u8(kOwn + 600 + k), 0) << k;
    }
    EXPECT_EQ(content(4)[5], 2u) << "update 4 carries the race number";
}

// The byte sum and the tagged read refuse bytes at or past the reader's
// bytes held; a count of 0 or less sums nothing, wherever it starts.
TEST_F(LanTransportFixture, ReadsStayInsideTheBytesHeld) {
    const std::uint32_t reader = view({0x85, 1, 2, 3, 4});
    const std::uint32_t tag = kScratch + 0x3300, value = kScratch + 0x3304;
    f.put32(reader + 12, 0);
    // The destinations hold other values, so every byte stored there shows.
    f.put32(tag, 0xA5A5A5A5);
    f.put32(value, 0xC3C3C3C3);
    // Each call's whole difference: a sum writes nothing, nor does a
    // refused one.
    const auto watched = [&](const test_support::GuestWrites& w, auto call) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        call();
        EXPECT_TRUE(diff.wrote(w));
    };
    const test_support::GuestWrites nothing;
    watched(nothing, [&] { EXPECT_EQ(f.run(0x491840, reader, {0, 5}).eax & 0xFF, 0x8Fu); });
    watched(nothing, [&] { EXPECT_EQ(f.run(0x491840, reader, {0x7FFFFFF0, 0}).eax & 0xFF, 0u); });
    watched(nothing, [&] { EXPECT_THROW(f.run(0x491840, reader, {1, 5}), platform::MalformedDatagram); });
    watched(nothing, [&] { EXPECT_THROW(f.run(0x491840, reader, {0xFFFFFFFF, 2}), platform::MalformedDatagram); });
    f.put32(reader + 4, 3);  // the header promises three value bytes, two are held
    // The tag byte is held: it is taken and its tag stored before the value
    // is refused; no value byte is copied.
    watched(test_support::GuestWrites().u32(tag, 0x85 & 0x3F).u32(reader + 12, 1),
            [&] { EXPECT_THROW(f.run(0x491C50, reader, {tag, value}), platform::MalformedDatagram); });
    f.put32(reader + 12, 3);
    watched(nothing, [&] { EXPECT_THROW(f.run(0x491C50, reader, {tag, value}), platform::MalformedDatagram); });
}

// A datagram whose handling fails is dropped alone: the loop goes on to the
// next one with its guest stack, registers and exception chain as they
// were, sends no leave for it, and removes its own word.
TEST_F(LanTransportFixture, AFailedDatagramGivesTheLoopItsStateBack) {
    session(true);
    f.put32(0x65B51C, 7);  // the session's socket, open
    f.stand_in(0x453EE0, 4, [](Fixture&, const PcRaceCall&) { return kPeer; });
    // The state block's handler fails in its callee, which leaves an
    // exception record behind.
    f.stand_in(0x4F46A0, 4, [](Fixture& x, const PcRaceCall&) -> std::uint32_t {
        x.put32(kTib, 0x0B003F00);
        throw std::runtime_error("a handler failed");
    });
    const Bytes block = {0x08, 0x00, 0, 1, 2, 3, 4, 0xEF, 0xA1, 9, 9, 9, 9, 5, 0xFF};
    Bytes state = {0x00, 0x08, 25};
    state.insert(state.end(), block.begin(), block.end());
    waiting = {state, {0x00}, {0x00, 0x08, 19, 1}, {0x00, 0x08, 21, 1}};
    f.registers.ebx = 0x1111;
    f.registers.esi = 0x2222;
    f.registers.edi = 0x3333;
    const Fixture::Result r = f.run(0x490690, 0x830BEC, {0});
    EXPECT_EQ(r.removed, 4u);
    // (Both drops are counted in the module's statistics, which the module's
    // own tests read; the fixture runs without a module.)
    EXPECT_EQ(f.calls_to(0x4F46A0).size(), 1u);
    EXPECT_EQ(f.u32(kTib), 0xFFFFFFFFu);
    EXPECT_EQ(f.u8(kPeer + 0x11), 1);
    EXPECT_EQ(f.u32(kPeer + 0x254), 0u);
    // Only the refused type-21 datagram is answered, with a leave.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x00, 0x04, 17, 0}));
}

}  // namespace
}  // namespace velora::test::lan_transport_fixture
