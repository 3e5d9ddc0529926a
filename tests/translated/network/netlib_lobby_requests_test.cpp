// The library's typed requests and replies: each builder's payload bits and
// the service and operation it submits, a failed submit and a missing
// object; the reply readers over well-formed, failing and short replies;
// the typed string reader at and past its maximum.
#include "bridge/fresh_blocks.h"
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_lobby_requests_tests {

using u32 = std::uint32_t;
using test_support::GuestDiff;
using test_support::GuestWrites;

constexpr u32 kMessageVtable = 0x60822C;
constexpr u32 kRecordRegistryWord = 0x85DECC;

// A request as the channel's sending connection got it.
struct Submitted {
    u32 submitter, service, operation;
    std::string rest;  // the message's bits after its header: the body, then the zero word
    // The body's bits after its typed-mode bit, then the 32 zero bits the
    // channel appends (and no more than the byte's padding).
    bool carries(const std::string& payload) const {
        return rest.size() >= payload.size() + 32 && rest.size() < payload.size() + 40 &&
               rest.compare(0, payload.size(), payload) == 0 &&
               rest.find('1', payload.size()) == std::string::npos;
    }
};

// Bits least significant first, as the stream appends them.
std::string bits_le(std::uint64_t v, u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

class RequestsTest : public ClientFixture {
protected:
    std::vector<Submitted> submitted;
    u32 channel = 0, sender = 0;

    void SetUp() override {
        ClientFixture::SetUp();
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.image32(kMessageVtable, {kDeleter});
        // The busy mark of a request slot (another module's).
        // The sending connection takes every message, keeping the reference
        // it is given.
        f.stand_in(kSlotDeliver, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 m = c.args[0], s = x.u32(m + 12);
            const u32 bits = 8 * x.u32(s + 16);
            Submitted got{c.ecx, x.u8(m + 8), 0, ""};
            for (u32 i = 0; i < bits; ++i) {
                const bool on = (x.u8(x.u32(s + 8) + i / 8) >> (i % 8)) & 1;
                if (i >= 32 && i < 40) got.operation |= u32{on} << (i - 32);
                if (i >= 40) got.rest += on ? '1' : '0';
            }
            submitted.push_back(got);
            return 1u;
        });
        channel = new_channel();
    }
    void TearDown() override { EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << "fs:[0] restored"; }
    // A request channel with its ten slots free and its sending connection.
    u32 new_channel() {
        const u32 vtable = f.bump(16);
        f.put32(vtable + 8, kSlotDeliver);
        sender = f.bump(16);
        f.put32(sender, vtable);
        const u32 ch = f.bump(128);
        f.put32(ch + 124, sender);
        return ch;
    }
    // The handle a request through a fresh channel gets: its first slot.
    static u32 first_slot(u32 ch) { return ch + 4; }
    void all_slots_busy(u32 ch) {
        for (u32 i = 0; i < 10; ++i) f.put32(ch + 4 + 12 * i, 1);
    }
    // The freed block a builder's stream kept its bits in: the payload after
    // its typed-mode bit.
    std::string freed_payload(u32 block, std::size_t n) const {
        std::string out;
        for (u32 k = 1; k <= n; ++k) out += ((f.u8(block + k / 8) >> (k % 8)) & 1) ? '1' : '0';
        return out;
    }
};

TEST_F(RequestsTest, BuildersPayloadsAndNumbers) {
    const std::string id = bits_le(0x0000000100000002ull, 64);
    const std::string head = bits_le(3, 5) + bits_le(0, 8);
    struct Case {
        u32 routine;
        std::vector<u32> args;
        u32 removed, service, operation;
        std::string payload;
    };
    const Case cases[] = {
        {0x52ABB0, {0, 2, 1}, 12, 9, 1, head + bits_le(10, 5) + id},
        {0x52AC80, {0, 2, 1}, 12, 9, 2, head + bits_le(10, 5) + id},
        {0x52AD50, {0, 2, 1}, 12, 9, 3, head + bits_le(10, 5) + id},
        {0x52AE20, {0, 2, 1}, 12, 9, 4, head + bits_le(10, 5) + id},
        // Only the low byte of the kind's slot is sent.
        {0x52AEF0, {0x1FF00}, 4, 9, 5, head},
        {0x52AF90, {0, 5, 0, 0x04030201, 0x08070605}, 20, 9, 8,
         head + bits_le(10, 5) + bits_le(5, 64) + bits_le(19, 5) + bits_le(8, 5) + bits_le(8, 32) +
             bits_le(0x0807060504030201ull, 64)},
        {0x5282B0, {0, 20, 1}, 12, 6, 1, head + bits_le(8, 5) + bits_le(20, 32) + bits_le(1, 5) + "1"},
        {0x5282B0, {0, 20, 0x80}, 12, 6, 1, head + bits_le(8, 5) + bits_le(20, 32) + bits_le(1, 5) + "1"},
        {0x5282B0, {7, 20, 0}, 12, 6, 1, bits_le(3, 5) + bits_le(7, 8) + bits_le(8, 5) + bits_le(20, 32) + bits_le(1, 5) + "0"},
    };
    for (const Case& c : cases) {
        submitted.clear();
        frees.clear();
        channel = new_channel();
        const u32 client = f.bump(8);
        f.put32(client, 0x77);
        f.put32(client + 4, channel);
        const auto r = f.run(c.routine, client, c.args);
        EXPECT_EQ(r.eax, first_slot(channel)) << std::hex << c.routine;
        EXPECT_EQ(r.removed, c.removed) << std::hex << c.routine;
        ASSERT_EQ(submitted.size(), 1u);
        EXPECT_EQ(submitted[0].submitter, sender);
        EXPECT_EQ(submitted[0].service, c.service) << std::hex << c.routine;
        EXPECT_EQ(submitted[0].operation, c.operation) << std::hex << c.routine;
        EXPECT_TRUE(submitted[0].carries(c.payload)) << std::hex << c.routine << ": " << submitted[0].rest;
        EXPECT_EQ(f.u32(client), 0u) << "the submit status";
        ASSERT_FALSE(frees.empty());
        EXPECT_EQ(freed_payload(frees.back(), c.payload.size()), c.payload) << "the stream's storage given back";
    }
}

TEST_F(RequestsTest, FailedSubmitAndMissingObject) {
    const u32 client = f.bump(8);
    f.put32(client + 4, channel);
    // Every slot busy: the channel's status 1, no handle.
    all_slots_busy(channel);
    EXPECT_EQ(f.run(0x52ABB0, client, {0, 2, 1}).eax, 0u);
    EXPECT_EQ(f.u32(client), 1u);
    // The connection not ready: no object, nothing submitted, no status.
    for (u32 routine : {0x52ABB0u, 0x52AEF0u, 0x52AF90u, 0x5282B0u}) {
        std::vector<u32> args(routine == 0x52AEF0 ? 1 : routine == 0x52AF90 ? 5 : 3, 0);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(routine, 0, args);
        EXPECT_EQ(r.eax, 0u) << std::hex << routine;
        EXPECT_EQ(r.removed, 4 * args.size()) << std::hex << routine;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << std::hex << routine << ": no stream built";
    }
    EXPECT_TRUE(submitted.empty());
}

// ---- Reply readers -----------------------------------------------------------

class RepliesTest : public RequestsTest {
protected:
    u32 handle = 0, reply = 0, target = 0;
    std::vector<std::pair<u32, u32>> target_calls;  // (count, stream)
    u32 target_answer = 1;

    void SetUp() override {
        RequestsTest::SetUp();
        f.stand_in(kSlotPair, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            target_calls.push_back({c.args[0], c.args[1]});
            x.put32(c.args[1] + 4, x.u32(c.args[1] + 4) - 1);  // the reference is the target's
            return target_answer;
        });
        const u32 vtable = f.bump(8);
        f.put32(vtable, kSlotBare);
        f.put32(vtable + 4, kSlotPair);
        target = f.bump(8);
        f.put32(target, vtable);
    }
    // A reply stream held once by a handle.
    void start_reply() {
        reply = stream(0, 1);
        f.put32(reply + 4, 1);
        handle = f.bump(8);
        f.put32(handle + 4, reply);
    }
    void field(u32 tag, u32 value, u32 n) {
        f.run(0x523CD0, reply, {tag});
        write_bits(reply, value, n);
    }
    void begin_read() { f.put32(reply + 28, 1); }
    std::vector<u32> lines() const {
        std::vector<u32> l;
        for (const NetLog& g : logs) l.push_back(g.site[2]);
        return l;
    }
};

TEST_F(RepliesTest, ServiceReplies) {
    struct Case {
        const char* name;
        std::vector<std::pair<u32, u32>> fields;  // (tag, value); tag 8 and 3 by their widths
        bool with_target;
        u32 result, status, kind_read;
        u32 fields_read;  // the fields taken from the stream, a cut one included
        bool cut;         // the stream marked failed
        std::vector<u32> target_counts{};
    };
    const Case cases[] = {
        {"status 0, kind 2", {{8, 0}, {3, 2}}, true, 1, 0, 1, 2, false},
        {"status 904", {{8, 904}, {3, 5}, {8, 3}}, true, 0, 904, 0, 1, false},
        {"ends after the status", {{8, 0}}, true, 0, 0, 1, 1, true},
        {"list without a target", {{8, 0}, {3, 5}, {8, 3}}, false, 1, 0, 1, 2, false},
        {"list of 0", {{8, 0}, {3, 5}, {8, 0}}, true, 1, 0, 1, 3, false},
        {"list of 3", {{8, 0}, {3, 5}, {8, 3}}, true, 1, 0, 1, 3, false, {3}},
        {"list, count cut", {{8, 0}, {3, 5}}, true, 0, 0, 1, 2, true},
    };
    for (const Case& c : cases) {
        target_calls.clear();
        start_reply();
        for (auto [t, v] : c.fields) field(t, v, t == 8 ? 32 : 8);
        begin_read();
        const u32 client = f.bump(8);
        f.put32(client, 55);  // the submit status, kept when no status reads
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x52B0A0, client, {handle, c.with_target ? target : 0});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        // The status; the read position past the fields read (each its
        // 5-bit tag, the kind 8 bits, the others 32), the failed mark of a
        // cut one; the stream's count as it was.
        u32 bits = 1;
        for (u32 i = 0; i < c.fields_read && i < c.fields.size(); ++i) bits += 5 + (c.fields[i].first == 8 ? 32 : 8);
        GuestWrites read;
        read.u32(client, c.status).u32(reply + 28, bits);
        if (c.cut) read.u8(reply + 32, 1);
        EXPECT_TRUE(diff.wrote(read)) << c.name;
        std::vector<u32> counts;
        for (auto [n, s] : target_calls) {
            counts.push_back(n);
            EXPECT_EQ(s, reply);
        }
        EXPECT_EQ(counts, c.target_counts) << c.name;
        EXPECT_EQ(f.u32(reply + 4), 1u) << c.name << ": the reader's reference given back";
        EXPECT_TRUE(deleted.empty()) << c.name;
    }
    // The target's answer is the reader's.
    start_reply();
    field(8, 0, 32);
    field(3, 5, 8);
    field(8, 3, 32);
    begin_read();
    target_answer = 0;
    const u32 client = f.bump(8);
    EXPECT_EQ(f.run(0x52B0A0, client, {handle, target}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(reply + 4), 1u);
}

TEST_F(RepliesTest, FetchReplies) {
    struct Case {
        const char* name;
        std::vector<std::pair<u32, u32>> fields;
        std::vector<u32> results;
        u32 result, status, appended;
    };
    // The set's record reader takes each message's type number and has the
    // type's record read itself; a record of no id is kept even when its
    // own reading failed.
    const Case cases[] = {
        {"status 0, kind 2", {{8, 0}, {3, 2}}, {}, 1, 0, 0},
        {"status 904", {{8, 904}}, {}, 0, 904, 0},
        {"count 0", {{8, 0}, {3, 1}, {8, 0}}, {}, 1, 0, 0},
        {"count 2, both read", {{8, 0}, {3, 1}, {8, 2}}, {1, 1}, 1, 0, 2},
        {"count 2, the second fails", {{8, 0}, {3, 1}, {8, 2}}, {1, 0}, 0, 0, 2},
        {"count 5, the first fails", {{8, 0}, {3, 1}, {8, 5}}, {0}, 0, 0, 1},
    };
    // The record type registry, made already, holding type 7: its factory
    // makes a record whose own reading answers as the case says.
    std::vector<u32> message_results;
    u32 messages_read = 0;
    f.block(0x85DEC0, 0x20);
    const u32 registry = f.bump(32);
    f.run(0x52EFF0, registry, {});
    f.put32(kRecordRegistryWord, registry);
    const u32 record_vtable = f.bump(8), factory_vtable = f.bump(8), factory = f.bump(8);
    f.put32(record_vtable, kDeleter);
    f.put32(record_vtable + 4, kSlotOne);
    f.put32(factory_vtable + 4, kSlotBare);
    f.put32(factory, factory_vtable);
    {
        const u32 map = registry + 4, key = 7;
        u32 h = 0;
        for (int i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
        const u32 head = f.u32(map + 16) + 4 * (h & (f.u32(map + 4) - 1));
        const u32 node = f.bump(12);
        f.put32(node, factory);
        f.put32(node + 4, key);
        f.put32(node + 8, f.u32(head));
        f.put32(head, node);
        f.put32(map, f.u32(map) + 1);
    }
    std::vector<u32> records;  // the factory's, in order
    f.stand_in(kSlotBare, 0, [&](TranslatedFixture& x, const PcRaceCall&) {
        const u32 r = x.bump(32);
        x.put32(r, record_vtable);
        records.push_back(r);
        return r;
    });
    // The record drops the stream reference it is given.
    f.stand_in(kSlotOne, 4, [&](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.args[0] + 4, x.u32(c.args[0] + 4) - 1);
        const u32 ok = messages_read < message_results.size() ? message_results[messages_read] : 1;
        ++messages_read;
        return ok;
    });
    for (const Case& c : cases) {
        start_reply();
        for (auto [t, v] : c.fields) field(t, v, t == 8 ? 32 : 8);
        for (std::size_t i = 0; i < c.results.size(); ++i) field(8, 7, 32);  // each message's type number
        begin_read();
        message_results = c.results;
        messages_read = 0;
        const u32 dispatcher = f.bump(20);
        const std::size_t freed = frees.size(), made = f.calls_to(kNetAlloc).size();
        records.clear();
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x52AA30, dispatcher, {handle});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(messages_read, c.results.size()) << c.name;
        EXPECT_EQ(f.u32(reply + 4), 1u) << c.name;
        // The status (its 0 the dispatcher's own); the read position past
        // the status, the kind, the count and each message's type number;
        // each record the factory made (32 bytes apiece) with its vtable and
        // the list's one reference; the list grown by one a record, each
        // block the records so far and the allocator's fill after them, the
        // count; the reply's reference given back.
        GuestWrites read;
        if (c.status != 0) read.u32(dispatcher, c.status);
        u32 bits = 1 + 37;
        if (c.status == 0) bits += 13;
        if (c.fields.size() > 2) bits += 37 + 37 * static_cast<u32>(c.results.size());
        read.u32(reply + 28, bits);
        const auto grown = f.calls_to(kNetAlloc);
        ASSERT_EQ(grown.size() - made, c.appended) << c.name << ": one growth a record";
        ASSERT_EQ(records.size(), c.appended) << c.name;
        std::vector<u32> blocks;
        for (std::size_t i = freed; i < frees.size(); ++i)
            if (frees[i] != 0) blocks.push_back(frees[i]);
        if (c.appended != 0) blocks.push_back(f.u32(dispatcher + 8));
        ASSERT_EQ(blocks.size(), c.appended) << c.name;
        for (u32 i = 0; i < c.appended; ++i) {
            read.u32(records[i], record_vtable).u32(records[i] + 4, 1);
            for (u32 j = 0; j <= i; ++j) read.u32(blocks[i] + 4 * j, records[j]);
            if (const std::uint8_t fill = platform::fresh_block_fill(); fill != 0)
                read.bytes(blocks[i] + 4 * (i + 1), std::vector<std::uint8_t>(TranslatedFixture::block_size(4 * (i + 1)) - 4 * (i + 1), fill));
        }
        if (c.appended != 0) read.u32(dispatcher + 8, blocks.back()).u32(dispatcher + 12, c.appended).u32(dispatcher + 16, c.appended);
        EXPECT_TRUE(diff.wrote(read)) << c.name;
    }
}

TEST_F(RepliesTest, TypedStrings) {
    struct Case {
        const char* name;
        u32 tag;
        std::string chars;  // written after the tag, each 8 bits
        u32 maximum, result;
        std::string stored;  // the destination's bytes after the read (0xEE untouched)
        u32 consumed;        // characters taken from the stream
    };
    const std::string twenty(20, 'x');
    const Case cases[] = {
        {"AB", 16, std::string("AB\0", 3), 16, 1, std::string("AB\0", 3), 3},
        {"20 characters at 16", 16, twenty, 16, 1, std::string(16, 'x'), 16},
        {"20 characters at 20", 16, twenty, 20, 1, twenty, 20},
        {"maximum 0", 16, "ab", 0, 1, "a", 1},
        {"cut", 16, "abc", 16, 0, "abc", 3},
        {"another tag", 8, "ab", 16, 0, "", 0},
    };
    for (const Case& c : cases) {
        start_reply();
        f.run(0x523CD0, reply, {c.tag});
        for (char ch : c.chars) write_bits(reply, static_cast<std::uint8_t>(ch), 8);
        begin_read();
        const u32 d = f.bump(32);
        for (u32 i = 0; i < 32; ++i) f.put8(d + i, 0xEE);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x52B9F0, reply, {d, c.maximum});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        // The characters stored, the tag and characters consumed; a cut
        // string marks the stream failed, another tag does not.
        GuestWrites read;
        if (!c.stored.empty()) read.bytes(d, std::vector<std::uint8_t>(c.stored.begin(), c.stored.end()));
        read.u32(reply + 28, 1 + 5 + 8 * c.consumed);
        if (c.result == 0 && c.tag == 16) read.u8(reply + 32, 1);
        EXPECT_TRUE(diff.wrote(read)) << c.name;
    }
}

// ---- The remote services' builders ---------------------------------------------

class ServicesTest : public RepliesTest {
protected:
    std::vector<u32> payloads;                      // streams the payload object wrote into
    u32 payload = 0;
    void SetUp() override {
        RepliesTest::SetUp();
        f.stand_in(kSlotOne, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            payloads.push_back(c.args[0]);
            return 0u;
        });
        const u32 vtable = f.bump(8);
        f.put32(vtable, kSlotBare);
        f.put32(vtable + 4, kSlotOne);
        payload = f.bump(8);
        f.put32(payload, vtable);
    }
};

TEST_F(ServicesTest, BuildersOfTheRemoteServices) {
    const u32 keys = f.bump(16);
    f.put32(keys, 0x11);
    f.put32(keys + 4, 0x12);
    f.put32(keys + 8, 0x21);
    f.put32(keys + 12, 0x22);
    const u32 text = f.bump(140);
    for (u32 i = 0; i < 130; ++i) f.put8(text + i, 'a');
    const u32 empty = f.bump(4);
    const u32 bytes = f.bump(4);
    f.put32(bytes, 0x00CCBBAA);
    const u32 blob = f.bump(184);
    f.put32(blob + 168, 3);
    f.put32(blob + 176, bytes);
    const std::string key = bits_le(0x0000000100000002ull, 64);
    auto b3 = [](u32 v) { return bits_le(3, 5) + bits_le(v, 8); };
    auto b7 = [](u32 v) { return bits_le(7, 5) + bits_le(v, 32); };
    const std::string k10 = bits_le(10, 5) + key;
    // The string field: tag 16, at most 128 characters, a zero byte.
    std::string a128 = bits_le(16, 5);
    for (u32 i = 0; i < 128; ++i) a128 += bits_le('a', 8);
    a128 += bits_le(0, 8);
    const std::string none = bits_le(16, 5) + bits_le(0, 8);
    struct Case {
        const char* name;
        u32 routine;
        std::vector<u32> args;
        bool channel_first;
        u32 removed, service, operation;
        std::string payload;
        u32 payload_calls;
    };
    const Case cases[] = {
        {"4/1", 0x52B220, {0x1AB, 7, payload, 2, 1}, true, 20, 4, 1, b3(0xAB) + b7(7) + k10, 1},
        {"4/1 no payload", 0x52B220, {5, 7, 0, 2, 1}, true, 20, 4, 1, b3(5) + b7(7) + k10, 0},
        {"4/2", 0x52B320, {5, 9, 2, 1}, true, 16, 4, 2, b3(5) + b7(9) + k10, 0},
        {"4/3", 0x52B410, {9, 2, 1}, true, 12, 4, 3, b3(0) + b7(9) + k10, 0},
        {"4/4", 0x52B500, {9, keys, 2}, true, 12, 4, 4,
         b3(0) + b7(9) + bits_le(8, 5) + bits_le(2, 32) + bits_le(10, 5) + bits_le(0x0000001200000011ull, 64) +
             bits_le(10, 5) + bits_le(0x0000002200000021ull, 64),
         0},
        {"4/4 none", 0x52B500, {9, keys, 0}, true, 12, 4, 4, b3(0) + b7(9) + bits_le(8, 5) + bits_le(0, 32), 0},
        {"4/5", 0x52B630, {9, 2, 1, 0x21, 0x22, 0x80000001}, true, 24, 4, 5,
         b3(0) + b7(9) + k10 + bits_le(10, 5) + bits_le(0x0000002200000021ull, 64) + bits_le(9, 5) +
             bits_le(0x80000001ull, 64),
         0},
        {"4/6", 0x52B770, {2, 1, payload}, true, 12, 4, 6, b3(0) + k10, 1},
        {"8/1", 0x52E2D0, {0x1FF, payload}, false, 8, 8, 1, b3(0xFF), 1},
        {"10/1", 0x52BD00, {3, text, blob, 1, 2}, false, 20, 10, 1,
         b3(3) + bits_le(1, 5) + "0" + a128 + bits_le(1, 5) + "1" + bits_le(19, 5) + bits_le(8, 5) + bits_le(3, 32) +
             bits_le(0xCCBBAA, 24),
         0},
        {"10/1 empty", 0x52BD00, {3, empty, blob, 0, 1}, false, 20, 10, 1,
         b3(3) + bits_le(1, 5) + "1" + none + bits_le(1, 5) + "0" + bits_le(19, 5) + bits_le(8, 5) + bits_le(3, 32) +
             bits_le(0xCCBBAA, 24),
         0},
        {"10/4", 0x52BE90, {3, 2, 1}, false, 12, 10, 4, b3(3) + k10, 0},
        {"10/5", 0x52BF60, {3, 2, 1}, false, 12, 10, 5, b3(3) + k10, 0},
    };
    for (const Case& c : cases) {
        submitted.clear();
        payloads.clear();
        channel = new_channel();
        const u32 context = f.bump(8);
        f.put32(context + (c.channel_first ? 0 : 4), channel);
        f.put32(context + (c.channel_first ? 4 : 0), 0x55);
        const auto r = f.run(c.routine, context, c.args);
        EXPECT_EQ(r.eax, first_slot(channel)) << c.name;
        EXPECT_EQ(r.removed, c.removed) << c.name;
        ASSERT_EQ(submitted.size(), 1u) << c.name;
        EXPECT_EQ(submitted[0].submitter, sender) << c.name;
        EXPECT_EQ(submitted[0].service, c.service) << c.name;
        EXPECT_EQ(submitted[0].operation, c.operation) << c.name;
        EXPECT_TRUE(submitted[0].carries(c.payload)) << c.name << ": " << submitted[0].rest;
        EXPECT_EQ(f.u32(context + (c.channel_first ? 4 : 0)), 0u) << c.name << ": the submit status";
        EXPECT_EQ(payloads.size(), c.payload_calls) << c.name;
        ASSERT_FALSE(frees.empty());
        EXPECT_EQ(freed_payload(frees.back(), c.payload.size()), c.payload) << c.name;
    }
    // All ten handles busy: nothing sent, status 1, no handle; twice.
    submitted.clear();
    channel = new_channel();
    all_slots_busy(channel);
    const u32 context = f.bump(8);
    f.put32(context, channel);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.run(0x52B410, context, {9, 2, 1}).eax, 0u);
        EXPECT_EQ(f.u32(context + 4), 1u);
    }
    // No context: nothing built or submitted.
    submitted.clear();
    EXPECT_EQ(f.run(0x52B320, 0, {5, 9, 2, 1}).removed, 16u);
    EXPECT_EQ(f.run(0x52E2D0, 0, {5, payload}).eax, 0u);
    EXPECT_TRUE(submitted.empty());
}

TEST_F(ServicesTest, KeySetterWritesOnlyAChange) {
    // An object in read-only memory holding the key: a write would fault.
    f.image32(0x0A800000, {0x5EB724, 0, 0, 0, 0x89ABCDEF, 0x01234567});
    auto r = f.run(0x527B90, 0x0A800000, {0x89ABCDEF, 0x01234567});
    EXPECT_EQ(r.eax, 0x89ABCDEFu);
    EXPECT_EQ(r.edx, 0x01234567u);
    EXPECT_EQ(r.removed, 8u);
    const u32 o = f.bump(24);
    r = f.run(0x527B90, o, {5, 6});
    EXPECT_EQ(f.u32(o + 16), 5u);
    EXPECT_EQ(f.u32(o + 20), 6u);
    EXPECT_EQ(r.edx, 6u);
}

TEST_F(ServicesTest, ContextsOfTheLibraryClient) {
    u32 state = 0;
    f.stand_in(kSlotBare, 0, [&](TranslatedFixture&, const PcRaceCall&) { return state; });
    struct Case {
        u32 routine, cached, line;
    };
    for (const Case c : {Case{0x5264F0, 8, 167}, Case{0x5268E0, 36, 257}}) {
        logs.clear();
        const u32 client = f.bump(48);
        f.put32(client + 4, 0x0B001E00);
        EXPECT_EQ(f.run(c.routine, client, {}).eax, 0u);  // no connection
        const u32 connection = f.bump(8);
        const u32 vtable = f.bump(20);
        f.put32(vtable + 16, kSlotBare);
        f.put32(connection, vtable);
        f.put32(client + 44, connection);
        state = 1;
        EXPECT_EQ(f.run(c.routine, client, {}).eax, 0u);  // not ready
        ASSERT_EQ(logs.size(), 2u);
        EXPECT_EQ(logs[0].site[2], c.line);
        EXPECT_EQ(logs[0].text, 0x5EB2ACu);
        EXPECT_EQ(logs[0].format, 0x5EB2BCu);
        EXPECT_EQ(f.u32(client + c.cached), 0u);
        state = 2;
        const u32 context = f.run(c.routine, client, {}).eax;
        ASSERT_NE(context, 0u);
        EXPECT_EQ(f.u32(client + c.cached), context);
        EXPECT_EQ(f.u32(context + 4), 0x0B001E00u);
        const auto allocations = f.calls_to(kNetAlloc).size();
        EXPECT_EQ(f.run(c.routine, client, {}).eax, context);
        EXPECT_EQ(f.calls_to(kNetAlloc).size(), allocations);
        EXPECT_EQ(logs.size(), 2u);
    }
}

TEST_F(ServicesTest, RecordServiceReplies) {
    struct Case {
        const char* name;
        std::vector<std::pair<u32, u32>> fields;
        bool with_target;
        u32 result, status;
        std::vector<u32> lines;
        std::vector<u32> target_counts;
    };
    const Case cases[] = {
        {"status 404", {{8, 404}, {3, 2}, {8, 5}}, true, 0, 404, {}, {}},
        {"kind 3, value 0, no target", {{8, 0}, {3, 3}, {8, 0}}, false, 1, 0, {}, {}},
        {"kind 2, value 5", {{8, 0}, {3, 2}, {8, 5}}, true, 1, 0, {}, {5}},
        {"kind 7", {{8, 0}, {3, 7}}, true, 1, 0, {224}, {}},
        {"kind 0", {{8, 0}, {3, 0}}, true, 1, 0, {224}, {}},
        {"kind unreadable", {{8, 0}}, true, 0, 0, {}, {}},
        {"value unreadable", {{8, 0}, {3, 1}}, true, 0, 0, {}, {}},
        {"value 5, no target", {{8, 0}, {3, 6}, {8, 5}}, false, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        logs.clear();
        target_calls.clear();
        start_reply();
        for (auto [t, v] : c.fields) field(t, v, t == 8 ? 32 : 8);
        begin_read();
        const u32 context = f.bump(8);
        f.put32(context + 4, 0);
        const auto r = f.run(0x52B850, context, {handle, c.with_target ? target : 0});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(f.u32(context + 4), c.status) << c.name;
        EXPECT_EQ(lines(), c.lines) << c.name;
        std::vector<u32> counts;
        for (auto [n, s] : target_calls) counts.push_back(n);
        EXPECT_EQ(counts, c.target_counts) << c.name;
        EXPECT_EQ(f.u32(reply + 4), 1u) << c.name;
    }
    // The target's answer is the reader's.
    target_answer = 0;
    start_reply();
    field(8, 0, 32);
    field(3, 2, 8);
    field(8, 5, 32);
    begin_read();
    const u32 context = f.bump(8);
    EXPECT_EQ(f.run(0x52B850, context, {handle, target}).eax & 0xFF, 0u);
}

TEST_F(ServicesTest, Service10And8Replies) {
    // The image's handling bytes for kinds 1 to 8 (0 one result, 1 a counted
    // list, 2 nothing; 3 is no handling).
    std::vector<std::uint8_t> table(0x100, 2);
    const std::uint8_t kinds[8] = {0, 1, 2, 1, 0, 2, 2, 3};
    for (u32 i = 0; i < 8; ++i) table[i] = kinds[i];
    f.image(0x52C1A4, table);
    struct Case {
        const char* name;
        u32 routine;
        std::vector<std::pair<u32, u32>> fields;
        bool with_target;
        u32 result, status;
        std::vector<u32> target_counts;
        u32 read_to;  // the stream's read position after the call
    };
    const u32 head = 1 + 37;
    const Case cases[] = {
        {"10: one result", 0x52C030, {{8, 0}, {3, 1}}, true, 1, 0, {1}, head + 13},
        {"10: list of 4", 0x52C030, {{8, 0}, {3, 2}, {8, 4}}, true, 1, 0, {4}, head + 13 + 37},
        {"10: list of 0", 0x52C030, {{8, 0}, {3, 4}, {8, 0}}, true, 1, 0, {}, head + 13 + 37},
        {"10: list, no target", 0x52C030, {{8, 0}, {3, 2}, {8, 4}}, false, 1, 0, {}, head + 13},
        {"10: nothing", 0x52C030, {{8, 0}, {3, 3}, {8, 4}}, true, 1, 0, {}, head + 13},
        {"10: kind 9", 0x52C030, {{8, 0}, {3, 9}}, true, 1, 0, {}, head + 13},
        {"10: ends after the status", 0x52C030, {{8, 0}}, true, 1, 0, {}, head},
        {"10: status 7", 0x52C030, {{8, 7}, {3, 1}}, true, 0, 7, {}, head},
        {"8: byte, target", 0x52E380, {{8, 0}, {3, 0x44}}, true, 1, 0, {1}, head + 13},
        {"8: byte, no target", 0x52E380, {{8, 0}, {3, 0x44}}, false, 1, 0, {}, head + 13},
        {"8: status 3", 0x52E380, {{8, 3}, {3, 0x44}}, true, 0, 3, {}, head},
    };
    for (const Case& c : cases) {
        target_calls.clear();
        start_reply();
        for (auto [t, v] : c.fields) field(t, v, t == 8 ? 32 : 8);
        begin_read();
        const u32 context = f.bump(8);
        const auto r = f.run(c.routine, context, {handle, c.with_target ? target : 0});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(f.u32(context), c.status) << c.name;
        std::vector<u32> counts;
        for (auto [n, s] : target_calls) counts.push_back(n);
        EXPECT_EQ(counts, c.target_counts) << c.name;
        EXPECT_EQ(f.u32(reply + 28), c.read_to) << c.name;
        EXPECT_EQ(f.u32(reply + 4), 1u) << c.name;
    }
    // A handling byte the table does not know is the game's jump-table fault.
    start_reply();
    field(8, 0, 32);
    field(3, 8, 8);
    begin_read();
    const u32 context = f.bump(8);
    try {
        f.run(0x52C030, context, {handle, target});
        ADD_FAILURE() << "no fault";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("jump table index"), std::string::npos) << e.what();
    }
}

// The attachment object's fetch (phase 1) finishing: a reply whose list is
// empty, and one whose status is not 0, fail the phase (code 48) with
// nothing copied into the download buffer; the phase's handle is released
// either way.
TEST_F(ServicesTest, AttachmentFetchWithoutABlobFails) {
    std::vector<std::uint8_t> table(0x100, 2);
    table[1] = 1;  // kind 2: a counted list
    f.image(0x52C1A4, table);
    f.block(0x98A600, 0x600);
    f.block(0x672E00, 0x40);
    for (u32 i = 0; i < 0x40; ++i) f.put8(0x672E00 + i, 0x5A);
    const u32 service = f.bump(160);
    f.put32(0x98A6FC, service);
    f.put32(service + 156, f.bump(8));
    constexpr u32 kObject = 0x98AAA0;
    for (const u32 status : {0u, 7u}) {
        start_reply();
        f.put32(reply + 4, 2);  // a second holder keeps the stream
        field(8, status, 32);
        field(3, 2, 8);
        field(8, 0, 32);
        begin_read();
        f.put32(handle, 2);
        const u32 list = f.bump(16);
        f.put32(list, f.u32(target));  // a class whose slot 1 would record a hand-on
        f.put32(kObject + 4, 1);
        f.put32(kObject + 8, 0);
        f.put32(kObject + 36, handle);
        f.put32(kObject + 48, list);
        f.put32(kObject + 52, 1);
        f.registers.ebx = kObject;
        f.run(0x4376C0, 0, {});
        EXPECT_EQ(f.u32(kObject + 4), 2u) << status;
        EXPECT_EQ(f.u32(kObject + 8), 48u) << status;
        EXPECT_EQ(f.u32(kObject + 36), 0u) << status;
        EXPECT_EQ(f.u32(handle), 0u) << status;
        EXPECT_EQ(f.u8(0x672E08), 0x5A) << status;
    }
}

// The fetch over a real reply of one blob: a blob of 5 bytes and one the
// size of a ghost record (40,108) are copied whole into the download
// buffer; one byte more fails the phase (code 48) with nothing copied.
// Either way nothing past the blob is written, the list is emptied and its
// storage given back, the copy's block is given back, and where the list's
// reference was the blob's last the blob is destroyed; a blob another
// holder keeps is left to it, its count back to that holder's one. A list
// whose one entry is null fails the phase the same way, copying nothing.
TEST_F(ServicesTest, AttachmentFetchCopiesAtMostOneGhostRecord) {
    constexpr u32 kBufferBytes = 40108, kObject = 0x98AAA0;
    std::vector<std::uint8_t> table(0x100, 2);
    table[1] = 1;  // kind 2: a counted list
    f.image(0x52C1A4, table);
    f.block(0x98A600, 0x600);
    f.block(0x672E00, kBufferBytes + 0x20);
    const u32 service = f.bump(160);
    f.put32(0x98A6FC, service);
    f.put32(service + 156, f.bump(8));
    // The C runtime's blocks for the copy.
    std::vector<u32> taken, given;
    u32 next = 0x0D000000;
    f.block(next, 3 * 0x10000);
    f.stand_in(0x580C33, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        const u32 b = next;
        next += (c.args[0] + 0xFFF) & ~0xFFFu;
        taken.push_back(b);
        return b;
    });
    f.stand_in(0x5801A7, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        given.push_back(c.args[0]);
        return 0u;
    });
    // The blob list's reader (its class slot 1): the one blob the reply's
    // count announces, held by the list alone.
    u32 blob = 0, storage = 0, list = 0;
    bool null_entry = false;
    std::vector<u32> read_counts;
    f.stand_in(kSlotPair, 8, [&](TranslatedFixture& x, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, list);
        read_counts.push_back(c.args[0]);
        x.put32(c.args[1] + 4, x.u32(c.args[1] + 4) - 1);
        x.put32(storage, null_entry ? 0u : blob);
        x.put32(list + 4, storage);
        x.put32(list + 8, 1);
        x.put32(list + 12, 1);
        return 1u;
    });
    struct Case {
        u32 n;
        bool kept_elsewhere;
        bool null_entry = false;
    };
    for (const Case c : {Case{5, false}, Case{kBufferBytes, false}, Case{kBufferBytes + 1, false}, Case{5, true},
                         Case{5, false, true}}) {
        const u32 n = c.n;
        null_entry = c.null_entry;
        SCOPED_TRACE(::testing::Message() << n << (c.kept_elsewhere ? ", kept elsewhere" : "")
                                          << (c.null_entry ? ", a null entry" : ""));
        for (u32 i = 0; i < kBufferBytes + 0x18; ++i) f.put8(0x672E00 + i, 0x5A);
        taken.clear(), given.clear(), frees.clear(), deleted.clear(), read_counts.clear();
        const u32 data = f.bump(n + 16);
        for (u32 i = 0; i < n + 16; ++i) f.put8(data + i, static_cast<std::uint8_t>(i * 7 + 1));
        const u32 blob_vtable = f.bump(8);
        f.put32(blob_vtable, kDeleter);
        blob = f.bump(184);
        f.put32(blob, blob_vtable);
        f.put32(blob + 4, c.kept_elsewhere ? 2 : 1);
        f.put32(blob + 168, n);
        f.put32(blob + 176, data);
        storage = f.bump(4);
        start_reply();
        f.put32(reply + 4, 2);  // a second holder keeps the stream
        field(8, 0, 32);
        field(3, 2, 8);
        field(8, 1, 32);
        begin_read();
        f.put32(handle, 2);
        const u32 list_vtable = f.bump(8);
        f.put32(list_vtable, kDeleter);
        f.put32(list_vtable + 4, kSlotPair);
        list = f.bump(16);
        f.put32(list, list_vtable);
        f.put32(kObject + 4, 1);
        f.put32(kObject + 8, 0);
        f.put32(kObject + 36, handle);
        f.put32(kObject + 48, list);
        f.put32(kObject + 52, 1);
        f.registers.ebx = kObject;
        frees.clear();
        f.run(0x4376C0, 0, {});
        EXPECT_EQ(read_counts, std::vector<u32>{1});
        const bool fits = n <= kBufferBytes && !c.null_entry;
        EXPECT_EQ(f.u32(kObject + 4), fits ? 0u : 2u);
        EXPECT_EQ(f.u32(kObject + 8), fits ? 0u : 48u);
        EXPECT_EQ(f.u32(kObject + 36), 0u);
        EXPECT_EQ(f.u32(handle), 0u);
        std::vector<std::uint8_t> want(kBufferBytes + 0x18, 0x5A);
        if (fits)
            for (u32 i = 0; i < n; ++i) want[8 + i] = static_cast<std::uint8_t>(i * 7 + 1);
        EXPECT_TRUE(f.read(0x672E00, kBufferBytes + 0x18) == want) << "the buffer holds the blob and nothing more";
        for (const u32 o : {4u, 8u, 12u}) EXPECT_EQ(f.u32(list + o), 0u) << o;
        EXPECT_EQ(frees, std::vector<u32>{storage});
        if (c.null_entry) {
            EXPECT_TRUE(deleted.empty());
            EXPECT_EQ(f.u32(blob + 4), 1u) << "the blob the list never named untouched";
        } else if (c.kept_elsewhere) {
            EXPECT_TRUE(deleted.empty());
            EXPECT_EQ(f.u32(blob + 4), 1u) << "the other holder's reference alone";
        } else {
            EXPECT_EQ(deleted, std::vector<u32>{blob});
        }
        EXPECT_EQ(given, taken);
        EXPECT_EQ(taken.size(), fits ? 1u : 0u);
    }
}

}  // namespace netlib_lobby_requests_tests
}  // namespace velora::test
