// The library's messages and the request send path: the slot search, the
// header and payload on the wire, the sending connection's answer, the
// kind-5 sender with and without a body, and the payload getter.
#include "netlib_records_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kMessage = 0x60822C;

// Sent messages as the sending connection saw them.
struct Sent {
    std::uint32_t message, kind, constant;
    std::vector<std::uint8_t> payload;
};

class MessagesTest : public RecordsFixture {
protected:
    std::uint32_t channel = 0, connection = 0;
    std::vector<Sent> sent;
    bool accept = true;
    bool refuse_messages = false;

    void SetUp() override {
        RecordsFixture::SetUp();
        f.image32(kMessage, {kDeleter});
        const std::uint32_t vtable = f.bump(16);
        f.put32(vtable + 8, kSlotPair);
        connection = f.bump(16);
        f.put32(connection, vtable);
        channel = f.bump(128);
        f.put32(channel + 124, connection);
        // The connection keeps the reference it is given when it takes the
        // message, and drops it when it refuses.
        f.stand_in(kSlotPair, 8, [this](TranslatedFixture& x, const PcRaceCall& c) -> std::uint32_t {
            EXPECT_EQ(c.ecx, connection);
            const std::uint32_t m = c.args[0], s = x.u32(m + 12);
            sent.push_back({m, x.u8(m + 8), c.args[1], x.read(x.u32(s + 8), x.u32(s + 16))});
            if (!accept) x.put32(m + 4, x.u32(m + 4) - 1);
            return accept ? 1 : 0;
        });
        f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            return refuse_messages && c.args[0] == 20 ? 0u : x.bump(c.args[0]);
        });
    }
    std::uint32_t slot(std::uint32_t i) const { return channel + 4 + 12 * i; }
    void busy(std::initializer_list<std::uint32_t> slots) {
        for (std::uint32_t i : slots) f.put32(slot(i), 1);
    }
    // The request header and operation of a payload.
    static BitImage header(std::uint32_t index, std::uint32_t sequence, std::uint32_t operation) {
        BitImage b;
        b.put(1, 1);
        for (std::uint32_t v : {index, sequence, operation}) b.put(3, 5), b.put(v, 8);
        return b;
    }
    // A body stream: the tagged byte v.
    std::uint32_t body_stream(std::uint32_t v) {
        const std::uint32_t s = stream(0, 1);
        put(s, 3, v, 8);
        return s;
    }
};

// Bits appended to a stream by hand, its storage grown from the fixture's
// heap, as a request body's own writer would leave them.
void append_bits(TranslatedFixture& x, std::uint32_t s, std::uint32_t value, std::uint32_t n) {
    const std::uint32_t pos = x.u32(s + 20), need = (pos + n + 7) / 8;
    if (need > x.u32(s + 12)) {
        const std::uint32_t block = x.bump(need + 16);
        x.write(block, x.read(x.u32(s + 8), x.u32(s + 16)));
        x.put32(s + 8, block);
        x.put32(s + 12, need + 16);
    }
    for (std::uint32_t b = 0; b < n; ++b) {
        const std::uint32_t at = x.u32(s + 8) + (pos + b) / 8;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << ((pos + b) % 8));
        x.put8(at, ((value >> b) & 1) ? (x.u8(at) | bit) : (x.u8(at) & ~bit));
    }
    x.put32(s + 16, std::max(x.u32(s + 16), need));
    x.put32(s + 20, pos + n);
    x.put32(s + 24, std::max(x.u32(s + 24), pos + n));
}

TEST_F(MessagesTest, SlotSearchSequenceAndPayload) {
    busy({1, 3});
    f.put8(slot(0) + 8, 7);
    f.put8(slot(2) + 8, 255);
    const std::uint32_t out = f.bump(4), body = body_stream(0x5A);
    auto r = f.run(0x52E620, channel, {out, 9, 4, body});
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(r.eax, 0u);
    ASSERT_EQ(sent.size(), 1u);
    BitImage want = header(0, 7, 4);
    want.put(3, 5), want.put(0x5A, 8);  // the body after its own header bit
    want.put(0, 32);
    EXPECT_EQ(sent[0].payload, want.bytes());
    EXPECT_EQ(sent[0].kind, 9u);
    EXPECT_EQ(sent[0].constant, 1u);
    // The message's second stream is empty and untyped; only the
    // connection's reference holds it now.
    const std::uint32_t m = sent[0].message;
    EXPECT_EQ(f.u32(m), kMessage);
    EXPECT_EQ(refs(m), 1u);
    EXPECT_EQ(f.u8(f.u32(m + 16) + 33), 0);
    EXPECT_EQ(f.u32(f.u32(m + 16) + 24), 1u);
    EXPECT_EQ(f.u32(out), slot(0));
    EXPECT_EQ(f.u32(slot(0)), 1u);
    EXPECT_EQ(f.u8(slot(0) + 8), 8);
    // The next request takes slot 2 and its sequence 255, which wraps to 0.
    f.run(0x52E620, channel, {out, 9, 4, body});
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<std::uint8_t> head = header(2, 255, 4).bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(sent[1].payload.begin(), sent[1].payload.begin() + 4),
              std::vector<std::uint8_t>(head.begin(), head.begin() + 4));
    EXPECT_EQ(f.u32(out), slot(2));
    EXPECT_EQ(f.u8(slot(2) + 8), 0);
    // A body of the other mode is not appended: header and zeros only.
    const std::uint32_t plain = image_stream({0xFF}, 8, 0);
    f.run(0x52E620, channel, {out, 9, 4, plain});
    BitImage bare = header(4, 0, 4);
    bare.put(0, 32);
    EXPECT_EQ(sent.back().payload, bare.bytes());
}

// Nine busy slots: the request goes out through the tenth, with its index
// and sequence in the header; the channel changes in that slot's busy word
// and sequence only, and the handle word receives the slot.
TEST_F(MessagesTest, TheTenthSlotIsTheLastFree) {
    for (std::uint32_t i = 0; i < 10; ++i) {
        f.put32(slot(i) + 4, 0xA5000000 + 0x010101 * i);
        f.put8(slot(i) + 8, static_cast<std::uint8_t>(0x70 + i));
        f.put8(slot(i) + 9, 0xC3), f.put8(slot(i) + 10, 0xC4), f.put8(slot(i) + 11, 0xC5);
    }
    busy({0, 1, 2, 3, 4, 5, 6, 7, 8});
    const std::uint32_t out = f.bump(4), body = body_stream(0x5A);
    f.put32(out, 0xCCCCCCCC);
    test_support::GuestDiff diff(f.memory, {{{channel, 128}, {out, 4}}});
    const auto r = f.run(0x52E620, channel, {out, 9, 4, body});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites{}.u32(out, slot(9)).u32(slot(9), 1).u8(slot(9) + 8, 0x7A)));
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<std::uint8_t> head = header(9, 0x79, 4).bytes();
    EXPECT_EQ(std::vector<std::uint8_t>(sent[0].payload.begin(), sent[0].payload.begin() + 4),
              std::vector<std::uint8_t>(head.begin(), head.begin() + 4));
}

TEST_F(MessagesTest, RefusalsAndAllBusy) {
    const std::uint32_t out = f.bump(4), body = body_stream(1);
    f.put8(slot(0) + 8, 40);
    f.put32(out, 0xCCCC);
    // The connection refuses: result 0, slot free, sequence kept, out kept,
    // the message gone with its last reference.
    accept = false;
    EXPECT_EQ(f.run(0x52E620, channel, {out, 4, 1, body}).eax, 0u);
    EXPECT_EQ(f.u32(slot(0)), 0u);
    EXPECT_EQ(f.u8(slot(0) + 8), 40);
    EXPECT_EQ(f.u32(out), 0xCCCCu);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), sent[0].message), deleted.end());
    // The next one uses the same slot and number.
    accept = true;
    f.run(0x52E620, channel, {out, 4, 1, body});
    EXPECT_EQ(sent[1].payload[0], header(0, 40, 1).bytes()[0]);
    EXPECT_EQ(f.u32(out), slot(0));
    // A message whose block is refused is not handed over.
    refuse_messages = true;
    f.put32(out, 0xCCCC);
    EXPECT_EQ(f.run(0x52E620, channel, {out, 4, 1, body}).eax, 0u);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(f.u32(slot(1)), 0u);
    EXPECT_EQ(f.u32(out), 0xCCCCu);
    refuse_messages = false;
    // Ten busy slots: 1, nothing built or sent.
    busy({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    const std::size_t allocations = f.calls_to(kNetAlloc).size();
    EXPECT_EQ(f.run(0x52E620, channel, {out, 4, 1, body}).eax, 1u);
    EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(f.u32(out), 0xCCCCu);
}

TEST_F(MessagesTest, KindFiveRequests) {
    const std::uint32_t service = f.bump(8);
    f.put32(service, channel);
    f.put32(service + 4, 0x77);
    busy({0});
    f.put8(slot(1) + 8, 3);
    // Without a body: header, the tagged sub-operation, the zeros; no zero
    // bytes after the sub-operation.
    auto r = f.run(0x526200, service, {0x11, 0, 2});
    EXPECT_EQ(r.removed, 12u);
    EXPECT_EQ(r.eax, slot(1));
    EXPECT_EQ(f.u32(service + 4), 0u);
    BitImage want = header(1, 3, 2);
    want.put(3, 5), want.put(0x11, 8), want.put(0, 32);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, 5u);
    EXPECT_EQ(sent[0].payload, want.bytes());
    // 1 + 3 x 13 header bits, 13 body bits, 32 zero bits: 85 bits, 11 bytes.
    EXPECT_EQ(sent[0].payload.size(), 11u);
    // With a body: its own fields, then two zero bytes.
    const std::uint32_t vtable = f.bump(8), object = f.bump(8);
    f.put32(vtable + 4, kSlotOne);
    f.put32(object, vtable);
    std::vector<std::uint32_t> written_to;
    f.stand_in(kSlotOne, 4, [&](TranslatedFixture& x, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, object);
        written_to.push_back(c.args[0]);
        append_bits(x, c.args[0], 0x2B, 6);
        return 0u;
    });
    r = f.run(0x526200, service, {0x22, object, 1});
    EXPECT_EQ(r.eax, slot(2));
    ASSERT_EQ(written_to.size(), 1u);
    BitImage with = header(2, 0, 1);
    with.put(3, 5), with.put(0x22, 8), with.put(0x2B, 6), with.put(0, 16), with.put(0, 32);
    EXPECT_EQ(sent[1].payload, with.bytes());
    // A refused request answers 0, its result stored.
    accept = false;
    EXPECT_EQ(f.run(0x526200, service, {0x11, 0, 2}).eax, 0u);
    EXPECT_EQ(f.u32(service + 4), 0u);
    busy({3, 4, 5, 6, 7, 8, 9});
    accept = true;
    EXPECT_EQ(f.run(0x526200, service, {0x11, 0, 2}).eax, 0u);
    EXPECT_EQ(f.u32(service + 4), 1u);
}

TEST_F(MessagesTest, MessagesAndTheirPayload) {
    const std::uint32_t m = f.bump(20);
    auto r = f.run(0x55C690, m, {6, 0});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_EQ(r.eax, m);
    EXPECT_EQ(f.u32(m), kMessage);
    EXPECT_EQ(refs(m), 0u);
    EXPECT_EQ(f.u8(m + 8), 6);
    for (std::uint32_t field : {12u, 16u}) {
        const std::uint32_t s = f.u32(m + field);
        ASSERT_NE(s, 0u);
        EXPECT_EQ(refs(s), 1u);
        EXPECT_EQ(f.u8(s + 33), 0);
    }
    const std::uint32_t out = f.bump(4);
    r = f.run(0x55C950, m, {out});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax, out);
    EXPECT_EQ(f.u32(out), f.u32(m + 12));
    EXPECT_EQ(refs(f.u32(m + 12)), 2u);
    // No payload: 0 stored, nothing taken.
    f.put32(m + 12, 0);
    f.put32(out, 0xAAAA);
    f.run(0x55C950, m, {out});
    EXPECT_EQ(f.u32(out), 0u);
}

}  // namespace
}  // namespace velora::test
