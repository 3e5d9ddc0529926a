// The library's typed requests and replies: each builder's payload bits and
// the service and operation it submits, a failed submit and a missing
// object; the reply readers over well-formed, failing and short replies;
// the typed string reader at and past its maximum.
#include "netlib_client_fixture.h"

namespace velora::test {
namespace {

using u32 = std::uint32_t;

constexpr u32 kSubmit = 0x52E620, kMessageRead = 0x52A800;

struct Submitted {
    u32 submitter, service, operation;
    std::string payload;  // the stream's bits after its typed-mode bit
    u32 storage;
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
    u32 submit_status = 0, submit_handle = 0x0B001F00;

    void SetUp() override {
        ClientFixture::SetUp();
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.stand_in(kSubmit, 16, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 s = c.args[3];
            submitted.push_back({c.ecx, c.args[1], c.args[2], bits_of(s, 1, x.u32(s + 20) - 1), x.u32(s + 8)});
            EXPECT_EQ(x.u32(c.args[0]), 0u);  // the handle word starts empty
            if (submit_handle != 0) x.put32(c.args[0], submit_handle);
            return submit_status;
        });
    }
    void TearDown() override { EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << "fs:[0] restored"; }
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
        const u32 client = f.bump(8);
        f.put32(client, 0x77);
        f.put32(client + 4, 0x0B001E00);
        const auto r = f.run(c.routine, client, c.args);
        EXPECT_EQ(r.eax, submit_handle) << std::hex << c.routine;
        EXPECT_EQ(r.removed, c.removed) << std::hex << c.routine;
        ASSERT_EQ(submitted.size(), 1u);
        EXPECT_EQ(submitted[0].submitter, 0x0B001E00u);
        EXPECT_EQ(submitted[0].service, c.service) << std::hex << c.routine;
        EXPECT_EQ(submitted[0].operation, c.operation) << std::hex << c.routine;
        EXPECT_EQ(submitted[0].payload, c.payload) << std::hex << c.routine;
        EXPECT_EQ(f.u32(client), 0u) << "the submit status";
        ASSERT_FALSE(frees.empty());
        EXPECT_EQ(frees.back(), submitted[0].storage) << "the stream's storage given back";
    }
}

TEST_F(RequestsTest, FailedSubmitAndMissingObject) {
    const u32 client = f.bump(8);
    f.put32(client + 4, 0x0B001E00);
    submit_status = 904;
    submit_handle = 0;
    EXPECT_EQ(f.run(0x52ABB0, client, {0, 2, 1}).eax, 0u);
    EXPECT_EQ(f.u32(client), 904u);
    // The connection not ready: no object, nothing submitted, no status.
    for (u32 routine : {0x52ABB0u, 0x52AEF0u, 0x52AF90u, 0x5282B0u}) {
        std::vector<u32> args(routine == 0x52AEF0 ? 1 : routine == 0x52AF90 ? 5 : 3, 0);
        const auto r = f.run(routine, 0, args);
        EXPECT_EQ(r.eax, 0u) << std::hex << routine;
        EXPECT_EQ(r.removed, 4 * args.size()) << std::hex << routine;
    }
    EXPECT_EQ(submitted.size(), 1u);
}

// ---- Reply readers -----------------------------------------------------------

class RepliesTest : public RequestsTest {
protected:
    u32 handle = 0, reply = 0, target = 0;
    std::vector<std::pair<u32, u32>> target_calls;  // (count, stream)
    u32 target_answer = 1;
    std::vector<u32> message_results;  // the message reader's answers, in turn
    u32 messages_read = 0;

    void SetUp() override {
        RequestsTest::SetUp();
        f.stand_in(kSlotPair, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            target_calls.push_back({c.args[0], c.args[1]});
            x.put32(c.args[1] + 4, x.u32(c.args[1] + 4) - 1);  // the reference is the target's
            return target_answer;
        });
        f.stand_in(kMessageRead, 4, [this](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.args[0] + 4, x.u32(c.args[0] + 4) - 1);
            const u32 ok = messages_read < message_results.size() ? message_results[messages_read] : 1;
            ++messages_read;
            if (ok) x.put32(c.ecx + 16, x.u32(c.ecx + 16) + 1);
            return ok;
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
};

TEST_F(RepliesTest, ServiceReplies) {
    struct Case {
        const char* name;
        std::vector<std::pair<u32, u32>> fields;  // (tag, value); tag 8 and 3 by their widths
        bool with_target;
        u32 result, status, kind_read;
        std::vector<u32> target_counts;
    };
    const Case cases[] = {
        {"status 0, kind 2", {{8, 0}, {3, 2}}, true, 1, 0, 1, {}},
        {"status 904", {{8, 904}, {3, 5}, {8, 3}}, true, 0, 904, 0, {}},
        {"ends after the status", {{8, 0}}, true, 0, 0, 1, {}},
        {"list without a target", {{8, 0}, {3, 5}, {8, 3}}, false, 1, 0, 1, {}},
        {"list of 0", {{8, 0}, {3, 5}, {8, 0}}, true, 1, 0, 1, {}},
        {"list of 3", {{8, 0}, {3, 5}, {8, 3}}, true, 1, 0, 1, {3}},
        {"list, count cut", {{8, 0}, {3, 5}}, true, 0, 0, 1, {}},
    };
    for (const Case& c : cases) {
        target_calls.clear();
        tag_checks.clear();
        start_reply();
        for (auto [t, v] : c.fields) field(t, v, t == 8 ? 32 : 8);
        begin_read();
        const u32 client = f.bump(8);
        f.put32(client, 55);  // the submit status, kept when no status reads
        const auto r = f.run(0x52B0A0, client, {handle, c.with_target ? target : 0});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(f.u32(client), c.fields.size() > 0 ? c.status : 55) << c.name;
        EXPECT_EQ(tag_checks.size() >= 2, c.kind_read == 1) << c.name;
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
    const Case cases[] = {
        {"status 0, kind 2", {{8, 0}, {3, 2}}, {}, 1, 0, 0},
        {"status 904", {{8, 904}}, {}, 0, 904, 0},
        {"count 0", {{8, 0}, {3, 1}, {8, 0}}, {}, 1, 0, 0},
        {"count 2, both read", {{8, 0}, {3, 1}, {8, 2}}, {1, 1}, 1, 0, 2},
        {"count 2, the second fails", {{8, 0}, {3, 1}, {8, 2}}, {1, 0}, 0, 0, 1},
        {"count 5, the first fails", {{8, 0}, {3, 1}, {8, 5}}, {0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        start_reply();
        for (auto [t, v] : c.fields) field(t, v, t == 8 ? 32 : 8);
        begin_read();
        message_results = c.results;
        messages_read = 0;
        const u32 dispatcher = f.bump(20);
        const auto r = f.run(0x52AA30, dispatcher, {handle});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(f.u32(dispatcher), c.status) << c.name;
        EXPECT_EQ(f.u32(dispatcher + 16), c.appended) << c.name;
        EXPECT_EQ(messages_read, c.results.size()) << c.name;
        EXPECT_EQ(f.u32(reply + 4), 1u) << c.name;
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
        const auto r = f.run(0x52B9F0, reply, {d, c.maximum});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        for (u32 i = 0; i < 32; ++i)
            EXPECT_EQ(f.u8(d + i), i < c.stored.size() ? static_cast<std::uint8_t>(c.stored[i]) : 0xEE) << c.name << " " << i;
        EXPECT_EQ(f.u32(reply + 28), 1 + 5 + 8 * c.consumed) << c.name;
    }
}

}  // namespace
}  // namespace velora::test
