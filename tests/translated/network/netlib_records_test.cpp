// The library's record classes, its counted references and the session info
// record: constructors on filled memory, reference counts after getters,
// drops and removals, and the session record's wire form and its reading of
// well-formed, short, long and cut streams.
#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_records_tests {

using u32 = std::uint32_t;
using test_support::GuestDiff;
using test_support::GuestWrites;

constexpr u32 kClient = 0x45AC10;
constexpr u32 kInfoVtable = 0x5EB5D0;

class RecordsTest : public ClientFixture {
protected:
    u32 client = 0;

    void SetUp() override {
        ClientFixture::SetUp();
        // The exception-registration chain the records' frames link into.
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(0x735A00, 4);
        f.put32(0x735A00, 0xC00C1E);
        f.block(0x0A000000, 0x100);
        client = 0x0A000000;
        f.stand_in(kClient, 0, [this](TranslatedFixture&, const PcRaceCall&) { return client; });
        f.image32(0x5EA9C4, {kDeleter});
    }

    // Bits of the stream at its read position, as the stream's reader takes them.
    bool take(u32 s, u32 n, u32& v) {
        const u32 pos = f.u32(s + 28);
        if (pos + n > f.u32(s + 24)) {
            f.put8(s + 32, 1);
            return false;
        }
        v = 0;
        for (u32 b = 0; b < n; ++b) v |= ((f.u8(f.u32(s + 8) + (pos + b) / 8) >> ((pos + b) % 8)) & 1u) << b;
        f.put32(s + 28, pos + n);
        return true;
    }
    void TearDown() override { EXPECT_EQ(f.u32(kNetTib), kNetEndOfChain) << "fs:[0] restored"; }
    void tag(u32 s, u32 t) { f.run(0x523CD0, s, {t}); }
    void blob(u32 s, const std::vector<std::uint8_t>& bytes) {
        tag(s, 19);
        tag(s, 8);
        write_bits(s, static_cast<u32>(bytes.size()), 32);
        const u32 at = f.bump(static_cast<u32>(bytes.size()) + 4);
        f.write(at, bytes);
        f.run(0x5236E0, s, {at, static_cast<u32>(bytes.size() * 8)});
    }
    void count(u32 s, u32 v) {
        tag(s, 7);
        write_bits(s, v, 32);
    }
    // A counted typed stream the read can own.
    u32 owned_stream() {
        const u32 s = stream(0, 1);
        f.put32(s + 4, 1);
        return s;
    }
    u32 info() {
        const u32 r = f.bump(36);
        EXPECT_EQ(f.run(0x5276B0, r, {}).eax, r);
        return r;
    }
    std::vector<std::uint8_t> form_of(u32 record) {
        const u32 at = f.bump(28);
        f.run(0x524440, f.u32(record + 28), {at});
        return f.read(at, 25);
    }
    std::vector<u32> lines() const {
        std::vector<u32> l;
        for (const NetLog& g : logs) l.push_back(g.site[2]);
        return l;
    }
};

// ---- The record base and the small record classes -------------------------

TEST_F(RecordsTest, ConstructorsOnFilledMemory) {
    struct Case {
        u32 routine;
        std::vector<u32> args;
        u32 removed;
        std::vector<u32> words;  // the object's words after the constructor
    };
    constexpr u32 A = 0xAAAAAAAA;
    const Case cases[] = {
        {0x527DC0, {}, 0, {0x5EB7B8, A, A, A, A, A, A, A}},
        {0x527B20, {}, 0, {0x5EB724, A, 0, 0, 0, 0, 0, 0}},
        {0x527B50, {7, 0}, 8, {0x5EB724, A, 0, 0, 7, 0, 0, 0}},
        {0x527B50, {0x89ABCDEF, 0x01234567}, 8, {0x5EB724, A, 0, 0, 0x89ABCDEF, 0x01234567, 0, 0}},
        {0x527D40, {1, 25}, 8, {0x5EB7AC, 1, 25, A, A, A, A, A}},
        {0x527E20, {}, 0, {0x5EB7C4, A, A, A, A, A, A, A}},
    };
    // Each object with a word of the fill after it.
    for (const Case& c : cases) {
        const u32 o = f.bump(36);
        for (u32 i = 0; i < 9; ++i) f.put32(o + 4 * i, A);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, o, c.args, 0x1234);
        EXPECT_EQ(r.eax, o) << std::hex << c.routine;
        EXPECT_EQ(r.removed, c.removed) << std::hex << c.routine;
        // The words the table gives other than the fill, and nothing past them.
        GuestWrites written;
        for (u32 i = 0; i < 8; ++i)
            if (c.words[i] != A) written.u32(o + 4 * i, c.words[i]);
        EXPECT_TRUE(diff.wrote(written)) << std::hex << c.routine;
    }
}

TEST_F(RecordsTest, DestructorsSetTheirVtablesAndKeepEax) {
    struct Case {
        u32 routine, vtable;
    };
    const Case cases[] = {{0x527DD0, 0x5EB7B8}, {0x527B80, 0x5EB7B8}, {0x527E30, 0x5EB7C4}};
    for (const Case& c : cases) {
        const u32 o = f.bump(32);
        f.run(0x527B50, o, {7, 9});
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, o, {}, 0x5150BEEF);
        EXPECT_EQ(r.eax, 0x5150BEEFu) << std::hex << c.routine;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(o, c.vtable))) << std::hex << c.routine;
    }
}

// ---- Counted references -------------------------------------------------------

TEST_F(RecordsTest, GettersTakeOneReference) {
    struct Case {
        u32 routine, member;
    };
    const Case cases[] = {{0x55E2E0, 4}, {0x5277F0, 28}, {0x5300E0, 44}};
    for (const Case& c : cases) {
        const u32 holder = f.bump(48), out = f.bump(4);
        f.put32(out, 0xEEEE);
        const auto empty = GuestDiff::writable(f.memory);
        auto r = f.run(c.routine, holder, {out});
        EXPECT_EQ(r.eax, out);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_TRUE(empty.wrote(GuestWrites().u32(out, 0))) << std::hex << c.routine;
        // A count that fills more than its low byte.
        const u32 o = counted(0x1FF);
        f.put32(holder + c.member, o);
        const auto held = GuestDiff::writable(f.memory);
        r = f.run(c.routine, holder, {out});
        EXPECT_TRUE(held.wrote(GuestWrites().u32(out, o).u32(o + 4, 0x200))) << std::hex << c.routine;
    }
}

TEST_F(RecordsTest, DropReleasesAtTheLastReference) {
    const u32 slot = f.bump(4);
    const auto none = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x55E5D0, slot, {}).removed, 0u);  // an empty word: nothing
    EXPECT_TRUE(none.wrote(GuestWrites()));
    EXPECT_TRUE(deleted.empty());
    const u32 o = counted(2);
    f.put32(slot, o);
    const auto shared = GuestDiff::writable(f.memory);
    f.run(0x55E5D0, slot, {});
    EXPECT_TRUE(shared.wrote(GuestWrites().u32(o + 4, 1)));
    EXPECT_TRUE(deleted.empty());
    // The last one: the count written before the delete, whose mark it
    // holds; the word cleared.
    const auto last = GuestDiff::writable(f.memory);
    f.run(0x55E5D0, slot, {});
    EXPECT_EQ(deleted, std::vector<u32>{o});
    EXPECT_TRUE(last.wrote(GuestWrites().u32(slot, 0).u32(o + 4, 0xDDDD)));
}

class MessageListTest : public RecordsTest {
protected:
    u32 dispatcher = 0;
    std::vector<u32> messages;
    void SetUp() override {
        RecordsTest::SetUp();
        dispatcher = f.bump(20);
        const u32 data = f.bump(16);
        messages = {counted(1), counted(1), counted(1)};
        for (u32 i = 0; i < 3; ++i) f.put32(data + 4 * i, messages[i]);
        f.put32(dispatcher + 8, data);
        f.put32(dispatcher + 12, 4);
        f.put32(dispatcher + 16, 3);
    }
    std::vector<u32> queued() {
        std::vector<u32> q;
        for (u32 i = 0; i < f.u32(dispatcher + 16); ++i) q.push_back(f.u32(f.u32(dispatcher + 8) + 4 * i));
        return q;
    }
};

TEST_F(MessageListTest, ReferenceTakenAndGivenBack) {
    EXPECT_EQ(f.run(0x563B20, dispatcher, {}).eax, 3u);
    const u32 out = f.bump(4);
    const auto taken = GuestDiff::writable(f.memory);
    const auto r = f.run(0x529AD0, dispatcher, {out, 1});
    EXPECT_EQ(r.eax, out);
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(taken.wrote(GuestWrites().u32(out, messages[1]).u32(messages[1] + 4, 2)));
    const auto given = GuestDiff::writable(f.memory);
    f.run(0x55E5D0, out, {});
    EXPECT_TRUE(given.wrote(GuestWrites().u32(messages[1] + 4, 1)));
    EXPECT_TRUE(deleted.empty());
}

// The game's assert would log and go on reading past the messages, and with
// the retry flag set would spin for ever: both are refused.
TEST_F(MessageListTest, IndexPastTheCountRefused) {
    // The caller's word holds a value a reference would overwrite.
    const u32 out = f.bump(4);
    f.put32(out, 0xEEEE);
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x529AD0, dispatcher, {out, 3}), std::exception);
    // The element access was asked once and reported the index: its line.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(std::vector<u32>(logs[0].site, logs[0].site + 4), (std::vector<u32>{0x5EA868, 0x5EB948, 104, 0x627E10}));
    EXPECT_TRUE(diff.wrote(GuestWrites()));
    f.put8(0x85DEA4, 1);
    const auto retried = GuestDiff::writable(f.memory);
    EXPECT_THROW(f.run(0x529AD0, dispatcher, {out, 5}), std::exception);
    EXPECT_EQ(logs.size(), 1u);  // refused before the element access
    EXPECT_TRUE(retried.wrote(GuestWrites()));
}

TEST_F(MessageListTest, UnorderedRemoval) {
    struct Case {
        u32 index;
        std::vector<int> left;  // indices of the messages left, in order
    };
    const Case cases[] = {{0, {2, 1}}, {2, {0, 1}}, {3, {0, 1, 2}}};
    for (const Case& c : cases) {
        SetUp();
        deleted.clear();
        const u32 data = f.u32(dispatcher + 8);
        const auto diff = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x52AA20, dispatcher, {c.index}).removed, 4u);
        std::vector<u32> expected;
        for (int i : c.left) expected.push_back(messages[static_cast<std::size_t>(i)]);
        EXPECT_EQ(queued(), expected) << c.index;
        // The removed one lost its last reference and was deleted (the test
        // deleter marks its count word); the moved one keeps its count, and
        // its old slot keeps it too; the storage, half in use, stays.
        EXPECT_EQ(deleted, c.index < 3 ? std::vector<u32>{messages[c.index]} : std::vector<u32>{}) << c.index;
        GuestWrites removed;
        if (c.index < 3) {
            removed.u32(dispatcher + 16, 2).u32(messages[c.index] + 4, 0xDDDD);
            removed.u32(data + 4 * c.index, c.index == 2 ? 0 : messages[2]);
        }
        EXPECT_TRUE(diff.wrote(removed)) << c.index;
    }
}

TEST_F(RecordsTest, SmallAccessorsAndTheReplyList) {
    struct Case {
        u32 routine, answer_offset;
        bool word;  // the word there, else the address
    };
    const Case cases[] = {{0x563B20, 16, true},  {0x56EE70, 20, true},  {0x535CD0, 12, false},
                          {0x535EF0, 4, false},  {0x56F230, 20, false}, {0x570AC0, 0, false}};
    const u32 o = f.bump(32);
    for (u32 i = 0; i < 8; ++i) f.put32(o + 4 * i, 0x100 + i);
    for (const Case& c : cases) {
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, o, {});
        EXPECT_EQ(r.eax, c.word ? f.u32(o + c.answer_offset) : o + c.answer_offset) << std::hex << c.routine;
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites())) << std::hex << c.routine;
    }
    // The reply list over the reply target base; the word after it stays.
    const u32 list = f.bump(20);
    for (u32 i = 0; i < 5; ++i) f.put32(list + 4 * i, 0xAAAAAAAA);
    const auto diff = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x527F60, list, {}).eax, list);
    EXPECT_TRUE(diff.wrote(GuestWrites().u32(list, 0x5EB7CC).u32(list + 4, 0).u32(list + 8, 0).u32(list + 12, 0)));
}

// ---- The session info record ---------------------------------------------------

TEST_F(RecordsTest, NewRecordAndItsWireForm) {
    const u32 r = info();
    EXPECT_EQ(f.u32(r), kInfoVtable);
    EXPECT_EQ(f.read(r + 4, 24), std::vector<std::uint8_t>(24, 1));
    const u32 connection = f.u32(r + 28);
    ASSERT_NE(connection, 0u);
    EXPECT_EQ(f.u32(connection), 0x5EA9C4u);
    EXPECT_EQ(f.u32(connection + 4), 1u);
    EXPECT_EQ(f.u32(r + 32), 0u);

    const u32 s = stream(0, 1);
    f.put32(r + 32, 0x00020103);  // counts 3, 1, 2, 0
    EXPECT_EQ(f.run(0x527550, r, {s}).removed, 4u);
    // Read back field by field from just after the typed mark.
    f.put32(s + 28, 1);
    const auto form = form_of(r);
    u32 v = 0;
    auto expect_blob = [&](const std::vector<std::uint8_t>& bytes) {
        ASSERT_TRUE(take(s, 5, v));
        EXPECT_EQ(v, 19u);
        ASSERT_TRUE(take(s, 5, v));
        EXPECT_EQ(v, 8u);
        ASSERT_TRUE(take(s, 32, v));
        EXPECT_EQ(v, bytes.size());
        for (std::uint8_t b : bytes) {
            ASSERT_TRUE(take(s, 8, v));
            EXPECT_EQ(v, b);
        }
    };
    expect_blob(form);
    expect_blob(std::vector<std::uint8_t>(8, 1));
    expect_blob(std::vector<std::uint8_t>(16, 1));
    for (u32 c : {3u, 1u, 2u, 0u}) {
        ASSERT_TRUE(take(s, 5, v));
        EXPECT_EQ(v, 7u);
        ASSERT_TRUE(take(s, 32, v));
        EXPECT_EQ(v, c);
    }
    EXPECT_EQ(f.u32(s + 28), f.u32(s + 24));  // nothing after the counts
}

TEST_F(RecordsTest, WrittenRecordReadsBack) {
    const u32 a = info(), b = info(), host = f.u32(info() + 28);
    f.put32(client + 44, host);
    // The client's connection has a digest, so the decode tells it from the
    // empty one it reads.
    f.put32(host + 28, 0x1234);
    for (u32 i = 0; i < 24; ++i) f.put8(a + 4 + i, static_cast<std::uint8_t>(0x40 + i));
    f.put32(a + 32, 0x00020103);
    const u32 s = owned_stream();
    f.run(0x527550, a, {s});
    const auto r = f.run(0x5278C0, b, {s});
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_EQ(f.read(b + 4, 24), f.read(a + 4, 24));
    EXPECT_EQ(f.u32(b + 32), 0x00020103u);
    EXPECT_EQ(form_of(b), form_of(a));
    // The read owned the stream's one reference; the client's reference it
    // took for the decode went back.
    EXPECT_EQ(deleted, std::vector<u32>{s});
    EXPECT_EQ(f.u32(host + 4), 1u);
    EXPECT_EQ(f.u32(f.u32(b + 28) + 4), 1u);
    EXPECT_TRUE(logs.empty());
}

TEST_F(RecordsTest, ReadOfShortLongAndCutStreams) {
    struct Case {
        const char* name;
        u32 form, id, key;
        int counts;           // count words written (-1: none, the stream cut after the key)
        u32 result;
        std::vector<u32> lines;
        std::vector<u32> reads;  // lengths of the blobs the set's blob reader took whole
        std::uint8_t first_count;
    };
    const Case cases[] = {
        {"form of 24", 24, 8, 16, 4, 1, {78, 79}, {24, 8, 16}, 5},
        {"cut after the key", 24, 8, 16, -1, 0, {78, 79, 100}, {24, 8, 16}, 0},
        {"form of 26", 26, 8, 16, 4, 0, {100}, {}, 0},
        {"id of 9", 24, 9, 16, 4, 0, {78, 79, 100}, {24}, 0},
        {"key of 17", 24, 8, 17, 4, 0, {78, 79, 100}, {24, 8}, 0},
        {"short id and key", 24, 4, 2, 4, 1, {78, 79}, {24, 4, 2}, 5},
    };
    for (const Case& c : cases) {
        logs.clear();
        deleted.clear();
        const u32 r = info();
        const auto guard = f.read(r + 4, 32);
        const u32 s = owned_stream();
        blob(s, std::vector<std::uint8_t>(c.form, 0x33));
        blob(s, std::vector<std::uint8_t>(c.id, 0x44));
        blob(s, std::vector<std::uint8_t>(c.key, 0x55));
        for (int i = 0; i < c.counts; ++i) count(s, i == 0 ? 261 : 9);
        f.put32(r + 32, 0x07070707);
        const u32 from = f.u32(s + 28);
        const auto res = f.run(0x5278C0, r, {s});
        EXPECT_EQ(res.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(lines(), c.lines) << c.name;
        // The blobs read whole, each its two tags, its length and its bytes,
        // then on success the four typed counts: the read position says how
        // far the read went.
        u32 taken = c.result == 1 ? 4 * (5 + 32) : 0;
        for (u32 n : c.reads) taken += 5 + 5 + 32 + 8 * n;
        EXPECT_EQ(f.u32(s + 28) - from, taken) << c.name;
        EXPECT_EQ(deleted, std::vector<u32>{s}) << c.name;
        // The connection form of another length is not decoded; fields past
        // a failure keep their bytes; a longer blob never reached its field.
        EXPECT_EQ(f.read(r + 28, 4), std::vector<std::uint8_t>(guard.begin() + 24, guard.begin() + 28)) << c.name;
        if (c.id > 8) { EXPECT_EQ(f.read(r + 4, 24), std::vector<std::uint8_t>(guard.begin(), guard.begin() + 24)) << c.name; }
        if (c.key > 16) { EXPECT_EQ(f.read(r + 12, 16), std::vector<std::uint8_t>(16, 1)) << c.name; }
        // The counts always assigned, from the last word read (0 when none).
        EXPECT_EQ(f.u8(r + 32), c.first_count) << c.name;
        EXPECT_EQ(f.u8(r + 35), c.result == 1 ? 9 : c.first_count) << c.name;
    }
}

// A stream that ends inside the key's blob or the last count: the blob's
// missing tags or length fit (the blob reader then fails on them itself),
// a count's tag without its value fails; either way the read answers 0 and
// logs the failure, the key's field keeps its bytes.
TEST_F(RecordsTest, ReadOfAStreamEndingInsideAField) {
    struct Case {
        const char* name;
        int key_part;  // 0: no key blob, 1: its tag, 2: its two tags, 3: the whole key
        bool count_tag;
    };
    const Case cases[] = {
        {"no key blob", 0, false},
        {"the key's first tag only", 1, false},
        {"the key's tags without their length", 2, false},
        {"the fourth count's tag without its value", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logs.clear();
        deleted.clear();
        const u32 r = info();
        const u32 s = owned_stream();
        blob(s, std::vector<std::uint8_t>(24, 0x33));
        blob(s, std::vector<std::uint8_t>(8, 0x44));
        if (c.key_part >= 1) tag(s, 19);
        if (c.key_part >= 2) tag(s, 8);
        if (c.key_part >= 3) {
            write_bits(s, 16, 32);
            const u32 at = f.bump(20);
            f.write(at, std::vector<std::uint8_t>(16, 0x55));
            f.run(0x5236E0, s, {at, 128});
        }
        if (c.count_tag) {
            for (int i = 0; i < 3; ++i) count(s, i == 0 ? 261 : 9);
            tag(s, 7);
        }
        f.put32(r + 32, 0x07070707);
        const auto diff = GuestDiff::writable(f.memory);
        const auto res = f.run(0x5278C0, r, {s});
        EXPECT_EQ(res.eax & 0xFF, 0u);
        EXPECT_EQ(lines(), (std::vector<u32>{78, 79, 100}));
        EXPECT_EQ(deleted, std::vector<u32>{s});
        // The id; the key only when whole (else its field keeps its bytes);
        // every count from the last value word read, the fourth too; the
        // form of 24 not decoded; the stream read to its end, marked failed
        // and dropped.
        GuestWrites read;
        read.bytes(r + 4, std::vector<std::uint8_t>(8, 0x44));
        if (c.key_part == 3) read.bytes(r + 12, std::vector<std::uint8_t>(16, 0x55));
        read.bytes(r + 32, c.count_tag ? std::vector<std::uint8_t>{5, 9, 9, 9} : std::vector<std::uint8_t>(4, 0));
        read.u32(s + 4, 0xDDDD).u32(s + 28, f.u32(s + 24)).u8(s + 32, 1);
        EXPECT_TRUE(diff.wrote(read));
    }
}

TEST_F(RecordsTest, ReadOfReceivedBytesAnswersWithinTheRecord) {
    // Replies as they arrive, laid as the received stream: the bytes a fuzz
    // run found, whose connection form of 25 bytes sends the read on to the
    // client's connection for the decode.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        u32 result;
        std::vector<u32> lines;  // no length log: the form was 25 bytes and decoded
    };
    const Case cases[] = {
        {"form of 25 then damage",
         {0x32, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7E, 0x00, 0x00,
          0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x29, 0x00, 0x00, 0x00, 0x00,
          0x00, 0x00},
         0,
         {100}},
    };
    // The hash library outside the set finds no hash, as in the fuzz run.
    for (const u32 hash : {0x5361C0u, 0x536140u, 0x536040u})
        f.stand_in(hash, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    for (const Case& c : cases) {
        logs.clear();
        deleted.clear();
        const u32 r = info(), connection = f.u32(r + 28);
        const u32 s = image_stream(c.bytes, 8 * static_cast<u32>(c.bytes.size()), 1);
        f.put32(s + 4, 1);
        const u32 end = f.heap_next;
        const auto before = f.read(kNetHeap, end - kNetHeap);
        const auto res = f.run(0x5278C0, r, {s});
        EXPECT_EQ(res.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(lines(), c.lines) << c.name;
        EXPECT_EQ(res.removed, 4u) << c.name;
        EXPECT_EQ(deleted, std::vector<u32>{s}) << c.name;
        EXPECT_EQ(f.u32(connection + 4), 1u) << c.name;
        EXPECT_LE(f.u32(s + 28), f.u32(s + 24)) << c.name;
        // Outside the record, its connection and the stream nothing moved.
        const auto after = f.read(kNetHeap, end - kNetHeap);
        for (u32 i = 0; i < before.size(); ++i) {
            const u32 a = kNetHeap + i;
            if ((a >= r && a < r + 36) || (a >= s && a < s + 36) || (a >= connection && a < connection + 40)) continue;
            EXPECT_EQ(after[i], before[i]) << c.name << std::hex << " at 0x" << a;
        }
    }
}

TEST_F(RecordsTest, SetConnectionKeepsOneReference) {
    const u32 r = info();
    const u32 old = f.u32(r + 28);
    // The caller's copy of the held reference: the count is unchanged.
    f.put32(old + 4, 2);
    const auto same = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x527810, r, {old}).removed, 4u);
    EXPECT_TRUE(same.wrote(GuestWrites().u32(old + 4, 1)));
    // A new object: the old one loses its last reference (the deleter's
    // mark in its count), the new one keeps its count.
    const u32 fresh = counted(1);
    const auto set = GuestDiff::writable(f.memory);
    f.run(0x527810, r, {fresh});
    EXPECT_EQ(deleted, std::vector<u32>{old});
    EXPECT_TRUE(set.wrote(GuestWrites().u32(r + 28, fresh).u32(old + 4, 0xDDDD)));
    // The destructor gives it back: the count written before the delete.
    const auto destroyed = GuestDiff::writable(f.memory);
    f.run(0x527770, r, {});
    EXPECT_EQ(deleted, (std::vector<u32>{old, fresh}));
    EXPECT_TRUE(destroyed.wrote(GuestWrites().u32(r, 0x5EB7B8).u32(r + 28, 0).u32(fresh + 4, 0xDDDD)));
}

// ---- IPv4 records and host-name resolution ---------------------------------

TEST_F(RecordsTest, AddressRecords) {
    // The word after the record is another's.
    const u32 r = f.bump(8);
    f.put32(r, 0x12345678);
    f.put32(r + 4, 0xCCCCCCCC);
    const auto invalid = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x534A20, r, {}).eax, r);
    EXPECT_TRUE(invalid.wrote(GuestWrites().u32(r, 0xFF00FF00)));
    const auto held = GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x524E00, r, {0}).removed, 4u);
    EXPECT_TRUE(held.wrote(GuestWrites().u32(r, 0)));
    const u32 source = f.bump(4), pair = f.bump(8);
    f.put32(source, 0x0A00000B);
    f.put32(pair + 4, 0xBBBBBBBB);
    const auto paired = GuestDiff::writable(f.memory);
    const auto res = f.run(0x524EC0, pair, {source, 0x12345});
    EXPECT_EQ(res.eax, pair);
    EXPECT_EQ(res.removed, 8u);
    EXPECT_TRUE(paired.wrote(GuestWrites().u32(pair, 0x0A00000B).u16(pair + 4, 0x2345)));  // +6 untouched
}

// Slots 15 and 16 of the image's Winsock table: the host lookup and the
// dotted-text conversion, each removing its argument.
constexpr u32 kLookup = 0xFA30000, kDotted = 0xFA30004;
u32 g_looked = 0;
std::vector<u32> g_imports;
bool name_imports(vlrx86::Cpu& cpu, u32 target) {
    if (target != kLookup && target != kDotted) return false;
    g_imports.push_back(target);
    platform::translated_return(cpu, target == kLookup ? g_looked : 0xFFFFFFFFu, 4);
    return true;
}

TEST_F(RecordsTest, HostNameResolution) {
    constexpr u32 kClass = 0x58249B;
    f.image32(0x596234, {kLookup, kDotted});
    f.module.import_hook = &name_imports;
    const u32 host = f.bump(16), list = f.bump(16), one = f.bump(4), two = f.bump(4);
    f.put32(one, 0x0100007F);
    f.put32(two, 0x0200A8C0);
    f.put32(list, one);
    f.put32(list + 4, two);
    f.put32(host + 12, list);
    f.stand_in(kClass, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] >= 'a' ? 1u : 0u; });
    struct Case {
        const char* name;
        u32 found, max, result;
        std::vector<u32> out;
    };
    const Case cases[] = {
        {"server", 1, 3, 2, {0x0100007F, 0x0200A8C0, 0xEEEEEEEE}},
        {"server", 1, 1, 1, {0x0100007F, 0xEEEEEEEE, 0xEEEEEEEE}},
        {"server", 1, 0, 0, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE}},
        {"server", 0, 3, 0, {0xEEEEEEEE, 0xEEEEEEEE, 0xEEEEEEEE}},
        {"1.2.3", 1, 3, 1, {0xFFFFFFFF, 0xEEEEEEEE, 0xEEEEEEEE}},
    };
    for (const Case& c : cases) {
        g_looked = c.found ? host : 0;
        g_imports.clear();
        const u32 out = f.bump(12), name = text(c.name);
        for (u32 i = 0; i < 3; ++i) f.put32(out + 4 * i, 0xEEEEEEEE);
        const auto r = f.run(0x5349B0, 0, {name, out, c.max});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, c.result) << c.name << " " << c.max;
        for (u32 i = 0; i < 3; ++i) EXPECT_EQ(f.u32(out + 4 * i), c.out[i]) << c.name << " " << c.max << " " << i;
        EXPECT_EQ(f.calls_to(kClass).back().args[0], static_cast<u32>(c.name[0]));
        EXPECT_EQ(g_imports, std::vector<u32>{c.name[0] >= 'a' ? kLookup : kDotted}) << c.name;
    }
}

}  // namespace netlib_records_tests
}  // namespace velora::test
