// The handshake sessions through the fixture: the time stamps over the
// performance counter, the exported key's field, the session messages'
// byte images, and the session tick with its request and offer senders on a
// session, peer link, socket and endpoint registry of the test's own.
#include <tomcrypt.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "lan/lan_crypt_wrappers.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace netlib_sessions_suite {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;
using test_support::GuestDiff;
using test_support::GuestWrites;

constexpr u32 kThunks = 0xFA20000;
// Address the tests stand in for with their own routine, so the bytes, the length and the error an
// export answers are chosen by each test.
constexpr u32 kExport = 0x5710A0;
// Slot 0 of this table is the record's write and slot 1 its read; SetUp fills both, and every
// record a test builds by hand points here.
constexpr u32 kRecordVtable = 0x60C1F4;

// Counter value the hook hands out. The frequency is fixed at 1,000,000, so one count is one
// microsecond.
struct SessionClock {
    std::uint64_t now = 0;
};
// The hook is a plain function with no captured state, so the running test's clock reaches it
// through this pointer. It is valid only between SetUp and TearDown, and null makes the hook
// decline each call.
SessionClock* g_session_clock = nullptr;

// Answers the two counter imports and returns false for any other target, which marks the call as
// not handled here. Slot 64 is declined too, although SetUp gives it a cell.
bool session_clock_imports(vlrx86::Cpu& cpu, u32 target) {
    if (g_session_clock == nullptr || (target != kThunks + 4 * 63 && target != kThunks + 4 * 65)) return false;
    const u32 a = platform::translated_arg(cpu, 0);
    const std::uint64_t v = target == kThunks + 4 * 63 ? g_session_clock->now : 1000000;
    // The 64-bit result goes out as two words, low half first. Counts above 32 bits need the
    // second write: the wrap case uses 0x100000010 * 100.
    vlrx86::wr32(cpu, a, static_cast<u32>(v));
    vlrx86::wr32(cpu, a + 4, static_cast<u32>(v >> 32));
    platform::translated_return(cpu, 1, 4);
    return true;
}

// One captured send. The destination is the pointer the caller passed, which tests compare with
// session + 0x2C, not the address stored there; the bytes are a copy made during the call.
struct Sent {
    u32 dest;
    Bytes bytes;
};

// Builds one session with its link, socket, record and registry in guest memory, and records what
// the translated routines send and log. A test sets the clock, runs a routine and compares sends,
// log lines and guest writes with what it expects.
class SessionsTest : public NetworkTest {
protected:
    SessionsTest() = default;
    explicit SessionsTest(NetSet set) : NetworkTest(set) {}
    SessionClock clock;
    std::vector<Sent> sent;
    u32 short_send = 0;  // a send of this index answers one byte fewer (0: none)
    u32 socket = 0, link = 0, session = 0, record = 0;

    // The base set-up runs first because everything below uses its memory and module. The blocks
    // mapped here must precede build_session, which writes the registry pointer at 0x85EBA8 inside
    // one of them.
    void SetUp() override {
        NetworkTest::SetUp();
        g_session_clock = &clock;
        f.module.import_hook = &session_clock_imports;
        f.image32(0x5960FC, {kThunks + 4 * 63, kThunks + 4 * 64, kThunks + 4 * 65});
        f.image32(0x619A34, {bits(0.0f)});
        // Limits: a 30-second session, resends every 2 seconds, 3 attempts;
        // stamps scaled to seconds.
        f.block(0x628000, 0x400);
        limits(30.0f, 2.0f, 3.0f);
        // Ties stamps to seconds. A stamp is the count over 100, and elapsed time is the stamp
        // difference over the frequency times this 100: 1.5 seconds is 1,500,000 counts, 15,000
        // stamp units, and 15,000 / 1,000,000 * 100 gives 1.5 again.
        f.put32(0x6282CC, bits(100.0f));
        f.image32(kRecordVtable, {0x570600, 0x570760});
        f.block(0x85EB80, 0x80);  // the endpoint registry's word and the cached size
        // The guest stack kept mapped, so a logged text can be read after the call.
        f.block(platform::kGuestStackBase, platform::kGuestStackSize);
        // Takes three arguments: destination, buffer and length. The bytes are copied at once
        // because the message is built in the sender's own frame and is gone when the tick
        // returns.
        f.stand_in(kSlotSend, 12, [this](TranslatedFixture& x, const PcRaceCall& c) {
            sent.push_back({c.args[0], x.read(c.args[1], c.args[2])});
            // The size is read after the push, so the index counts from 1 and the default of 0 can
            // match no send.
            return sent.size() == short_send ? c.args[2] - 1 : c.args[2];
        });
        // The link's address text, read while the log call runs.
        log_watch.seen = [this](TranslatedFixture& x, const PcRaceCall& c) {
            // The first argument points at four words describing the call site, of which the third
            // is the line number the tests compare. Text and format follow, then the format's own
            // values.
            NetLog l;
            for (int i = 0; i < 4; ++i) l.site[i] = x.u32(c.args[0] + 4 * i);
            l.text = c.args[1];
            l.format = c.args[2];
            logs.push_back(l);
            // Only these two formats have the address text as their first value; following that
            // argument for another format would treat a plain number as a pointer.
            if (l.format == 0x60C968 || l.format == 0x60C900) link_texts.push_back(guest_text(c.args[3]));
            return 0u;
        };
        build_session();
    }
    // The clock is a member of the fixture, so the global pointer must be dropped before the
    // fixture is destroyed.
    void TearDown() override {
        g_session_clock = nullptr;
    }
    // Grows across the cases of a test and is not emptied along with the logs, so a check looks at
    // its last entry.
    std::vector<std::string> link_texts;

    // Rewrites the three limits in guest memory, so a test can change them between ticks. All
    // three are floats, the attempt count included, which is why a limit of 2.5 is possible.
    void limits(float time, float resend, float attempts) {
        f.put32(0x628100, bits(time));
        f.put32(0x62806C, bits(resend));
        f.put32(0x628138, bits(attempts));
    }
    // Sets the absolute time, not a step: seconds(1.5) makes the counter 1,500,000.
    void seconds(double s) {
        clock.now = static_cast<std::uint64_t>(s * 1000000.0);
    }
    // The stamp word expected for a time, computed apart from the translated code: 5 seconds is
    // 5,000,000 counts, so 50,000.
    std::uint32_t stamp_at(double s) const {
        return static_cast<u32>(static_cast<std::uint64_t>(s * 1e6) / 100);
    }

    // A session in the request phase, started at 0 and stamped at 0, with
    // a peer link in state 3 and a session record of its own kind.
    void build_session() {
        const u32 vtable = f.bump(32);
        f.put32(vtable + 0x10, kSlotSend);
        socket = f.bump(16);
        f.put32(socket, vtable);
        link = object(0x20);
        f.put32(link + 8, 3);
        // This is the invalid address; with the port left 0, the link's logged text is \":0\". The
        // same word fills the unused address slots of an offer's block.
        f.put32(link + 0x0C, 0xFF00FF00);
        session = f.bump(0x80);
        f.put32(session + 0x08, socket);
        // Peer address and port, the pair a send's destination points at. The peer link in the
        // last offer test carries the same two values so that the registry search finds it.
        f.put32(session + 0x2C, 0x0A000002);
        f.put32(session + 0x30, 3074);
        f.put32(session + 0x34, link);
        // The phase: 1 sends requests, 2 sends offers, and 0 is what a tick leaves when it gives
        // the session up.
        f.put32(session + 0x38, 1);
        f.put32(session + 0x40, 1);  // timer started at count 1
        // Stamp of the last request; the offer phase keeps its own at +0x58, and the attempt
        // counters are the bytes at +0x54 and +0x5C. Zero stamps make the first send due once more
        // than the resend interval has passed since count 0.
        f.put32(session + 0x50, 0);
        f.put32(session + 0x58, 0);
        // This word also covers +0x5E and +0x5F, so it has to be cleared before the request number
        // is stored there, or the number would be lost.
        f.put32(session + 0x5C, 0);
        // Two halfwords written low byte first: the request number 0x1234 here and the offer
        // number 0x5678 at +0x60. Their bytes all differ, so a swapped or mixed-up number shows in
        // the sent message.
        f.put8(session + 0x5E, 0x34);
        f.put8(session + 0x5F, 0x12);
        f.put8(session + 0x60, 0x78);
        f.put8(session + 0x61, 0x56);
        record = f.bump(0x28);
        f.put32(record, kRecordVtable);
        // Kind 7, version 2 and four header bytes. Kind 7 is neither the request's 1 nor the
        // offer's 3, so an offer that overwrote the record's header with its own would be noticed.
        f.write(record + 4, {7, 2, 0x11, 0x22, 0x33, 0x44});
        // Bytes 0xAC to 0xBF, each different from the others, so a field copied from the wrong
        // offset cannot match by chance.
        for (u32 o = 0x0C; o < 0x20; ++o) f.put8(record + o, static_cast<std::uint8_t>(0xA0 + o));
        f.put32(record + 0x20, 0xC0A80001);
        f.put32(record + 0x24, 0x1F90);
        f.put32(session + 0x70, record);
        f.put32(session + 0x10, f.bump(44));
        // Stored as a pointer: the routines read this word to reach the registry, so tests load it
        // first and then write to the 28 bytes behind it.
        f.put32(0x85EBA8, f.bump(28));  // an empty registry: no endpoint, no links
    }
    // A counted object of `size` bytes with the test deleter in slot 0.
    u32 object(u32 size) {
        const u32 vtable = f.bump(16);
        f.put32(vtable, kDeleter);
        const u32 o = f.bump(size);
        f.put32(o, vtable);
        // The reference count starts at 1, the test's own reference. A routine that takes and
        // gives back a reference leaves 1, which the last offer test checks.
        f.put32(o + 4, 1);
        return o;
    }
    // Reduces the captured logs to their line numbers in call order, enough to tell which branches
    // a tick took.
    std::vector<u32> lines() const {
        std::vector<u32> l;
        for (const NetLog& g : logs) l.push_back(g.site[2]);
        return l;
    }
};

// The tables of the routines the bulk set holds too, over both sets.
class SessionsSetsTest : public SessionsTest, public ::testing::WithParamInterface<NetSet> {
protected:
    // Chooses the routine set from the test parameter, so each TEST_P body runs once against each
    // set named in the instantiations at the end.
    SessionsSetsTest() : SessionsTest(GetParam()) {}
};

// ---- Time stamps --------------------------------------------------------------

TEST_P(SessionsSetsTest, StampAndElapsedIncludingThe32BitWrap) {
    struct Case {
        const char* what;
        std::uint64_t stamp_count, now_count;
        double expect;
    };
    // Elapsed time is the absolute difference of two 32-bit stamps, with no allowance for the
    // wrap. The stamps are 0xFFFFFFF0 and 0x10, 2^32 - 32 apart, so the result is 429496.7264
    // seconds although only 32 units, 0.0032 seconds, went by.
    const double wrap = (4294967296.0 - 32.0) / 1e6 * 100.0;
    const Case cases[] = {
        {"at once", 5000000, 5000000, 0.0},
        {"one and a half seconds", 5000000, 6500000, 1.5},
        {"a stamp later than now", 9000000, 6000000, 3.0},
        {"now wrapped past 32 bits", 0xFFFFFFF0ull * 100, (0x100000000ull + 0x10) * 100, wrap},
    };
    for (const Case& c : cases) {
        // A word no stamp holds, so each stamp shows.
        const u32 word = kNetObjects + 0x10;
        f.put32(word, 0xA5A5A5A5);
        clock.now = c.stamp_count;
        const auto stamped = GuestDiff::writable(f.memory);
        const auto s = f.run(0x566480, word, {});
        EXPECT_TRUE(stamped.wrote(GuestWrites().u32(word, static_cast<u32>(c.stamp_count / 100)))) << c.what;
        EXPECT_EQ(s.eax, f.u32(word)) << c.what;
        // The clock moves only after the stamp is stored, since both routines read the same
        // counter. In the third case it moves back by 3 seconds and the result is still a positive
        // 3.0.
        clock.now = c.now_count;
        const auto measured = GuestDiff::writable(f.memory);
        const auto r = f.run(0x5664C0, word, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(measured.wrote(GuestWrites())) << c.what << ": the stamp stays";
        // The tolerance grows with the expected value, because a fixed 1e-6 would be too strict
        // for the wrapped case at about 429,497 seconds; there it is roughly 0.43.
        EXPECT_NEAR(r.st0, c.expect, 1e-6 * std::max(1.0, c.expect)) << c.what;
        EXPECT_GE(r.st0, 0.0) << c.what;
    }
}

// ---- Exported key -------------------------------------------------------------

TEST_P(SessionsSetsTest, ExportedKeyFieldCases) {
    struct Case {
        const char* what;
        u32 room, error, written;  // what the export answers
        u32 al, length_after, line;
    };
    // The field is always brought to 140 bytes when the export succeeds: 136 exported bytes get 4
    // zero bytes after them. An export of 141 bytes still returns 1, but it is logged and the
    // length comes back as 140. A failed export returns 0 and leaves the length at 5.
    const Case cases[] = {
        {"138 bytes", 140, 0, 138, 1, 140, 0},
        {"y with leading zero bytes: 136", 140, 0, 136, 1, 140, 0},
        {"139 bytes: the last byte zeroed", 140, 0, 139, 1, 140, 0},
        {"the whole field", 140, 0, 140, 1, 140, 0},
        {"*len below 6", 5, 6, 0, 0, 5, 119},
        {"an export past 140 bytes", 200, 0, 141, 1, 140, 131},
    };
    for (const Case& c : cases) {
        logs.clear();
        // The buffer is 80 bytes longer than the 140-byte field, so a write past the field lands
        // in memory the diff still watches.
        const u32 key = kNetObjects + 0x100, out = f.bump(220), length = f.bump(4);
        // A fill other than 0 makes the zeroed tail visible as a write.
        for (u32 i = 0; i < 220; ++i) f.put8(out + i, 0xEE);
        f.put32(length, c.room);
        f.stand_in(kExport, 0, [&c, key](TranslatedFixture& x, const PcRaceCall& a) {
            EXPECT_EQ(a.args[2], 1u) << "the public value";
            EXPECT_EQ(a.args[3], key + 4) << "the key record";
            EXPECT_EQ(x.u32(a.args[1]), c.room) << "the room given";
            // Returns before touching the buffer or the length, so any change seen in a failing
            // case was made by the routine under test.
            if (c.error != 0) return c.error;
            for (u32 i = 0; i < c.written; ++i) x.put8(a.args[0] + i, 0x5A);
            x.put32(a.args[1], c.written);
            return 0u;
        });
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(0x565840, key, {out, length});
        EXPECT_EQ(r.removed, 8u);
        // Only the low byte of eax carries the result, so the upper bytes are masked off.
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        // The export's bytes, the zero tail up to the field's end, the length
        // (as it was for a room of 140); a failed export nothing.
        GuestWrites written;
        if (c.error == 0) {
            written.bytes(out, Bytes(c.written, 0x5A));
            if (c.written < 140) written.bytes(out + c.written, Bytes(140 - c.written, 0));
        }
        if (c.length_after != c.room) written.u32(length, c.length_after);
        EXPECT_TRUE(diff.wrote(written)) << c.what;
        if (c.line != 0) {
            ASSERT_EQ(logs.size(), 1u) << c.what;
            EXPECT_EQ(logs[0].site[2], c.line) << c.what;
            EXPECT_EQ(logs[0].site[0], 0x60A388u);
            EXPECT_EQ(logs[0].site[1], 0x60A4F0u);
            EXPECT_EQ(logs[0].format, c.line == 119 ? 0x60A534u : 0x60A4C8u);
        } else {
            EXPECT_TRUE(logs.empty()) << c.what;
        }
    }
}

// ---- Session messages ---------------------------------------------------------

class SessionMessagesTest : public SessionsSetsTest {
protected:
    // Guest addresses of the three messages and of the block, link value and key the offer is
    // built from, with host copies of the two longer inputs for comparison.
    u32 request = 0, copy = 0, offer = 0, block = 0, value = 0, key = 0;
    Bytes block_bytes, key_bytes;
    void SetUp() override {
        SessionsTest::SetUp();
        request = f.bump(0x10);
        // The translated constructors build the messages, so the write tests start from objects
        // laid out as the routines make them. Each returns its object in eax.
        EXPECT_EQ(f.run(0x56F8F0, request, {0x1234}).eax, request);
        copy = f.bump(0x28);
        EXPECT_EQ(f.run(0x56BDE0, copy, {record}).eax, copy);
        for (u32 i = 0; i < 25; ++i) block_bytes.push_back(static_cast<std::uint8_t>(0x30 + i));
        // Multiplying by the odd number 3 gives 140 different byte values, so a key copied from a
        // shifted position cannot compare equal.
        for (u32 i = 0; i < 140; ++i) key_bytes.push_back(static_cast<std::uint8_t>(i * 3 + 1));
        block = f.bump(28);
        f.write(block, block_bytes);
        value = f.bump(8);
        f.write(value, {1, 2, 3, 4, 5, 6, 7, 8});
        key = f.bump(140);
        f.write(key, key_bytes);
        offer = f.bump(0xE4);
        // Five stack arguments of four bytes, removed by the constructor itself, hence 20.
        EXPECT_EQ(f.run(0x570A30, offer, {0x5678, record, block, value, key}).removed, 20u);
    }
    // A zeroed object of `size` bytes with the vtable given.
    u32 fresh(u32 size, u32 vtable) {
        // No constructor runs here. The fields stay zero, so whatever a read stores from a buffer
        // filled with 0xEE shows up.
        const u32 o = f.bump(size);
        f.put32(o, vtable);
        return o;
    }
};

TEST_P(SessionMessagesTest, ConstructorsKeepTheirSourcesHeaders) {
    EXPECT_EQ(f.u32(request), 0x60D2ECu);
    // Kind, version and four header bytes fill +4 to +9; two padding bytes follow before the
    // number at +0x0C. The wire form omits the padding and is 8 bytes long.
    EXPECT_EQ(f.read(request + 4, 10), (Bytes{1, 2, 0, 0, 0, 0, 0, 0, 0x34, 0x12}));
    EXPECT_EQ(f.u32(copy), kRecordVtable);
    // The 0x1A bytes end at +0x1D. The two after them are padding before the address word, so they
    // are not compared.
    EXPECT_EQ(f.read(copy + 4, 0x1A), f.read(record + 4, 0x1A)) << "kind, version, header words and fields copied";
    EXPECT_EQ(f.read(copy + 0x20, 6), f.read(record + 0x20, 6)) << "the address word and port";
    EXPECT_EQ(f.u32(offer), 0x60D658u);
    EXPECT_EQ(f.read(offer + 4, 6), (Bytes{3, 2, 0x78, 0x56, 0, 0}));
    // The offer holds a whole record from +0x0C, vtable included, so a record field at +n sits at
    // +0x0C + n in the offer: the record's kind at +4 is the offer's +0x10.
    EXPECT_EQ(f.u32(offer + 0x0C), kRecordVtable);
    EXPECT_EQ(f.read(offer + 0x10, 0x1A), f.read(record + 4, 0x1A)) << "the record's own kind and words";
    // From here the offer is packed by bytes: 25 at +0x34, 8 at +0x4D and 140 at +0x55, with no
    // padding between them.
    EXPECT_EQ(f.read(offer + 0x34, 25), block_bytes);
    EXPECT_EQ(f.read(offer + 0x4D, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f.read(offer + 0x55, 140), key_bytes);
}

// Runs each write and read with room that ends at or inside a field. A field is stored whole or
// not at all, earlier fields stay, and the end word tells the caller where the message stopped.
TEST_P(SessionMessagesTest, WritesAndReadsAtEveryEdge) {
    struct Case {
        const char* what;
        u32 routine;
        int object;  // 0 request, 1 record, 2 offer, 3 a fresh header, 4 a fresh record, 5 a fresh offer
        u32 size, offset;
        // A write given a null buffer only measures: from offset 3 the offer's 209 bytes end at
        // 212.
        bool null_buffer;
        // A success moves the end past the message. Failures put it back at the entry offset,
        // except that the plain header read answers 0 even when it was entered at 3.
        u32 al, end;
        u32 written;  // bytes from the offset that hold data after the call
        // A read's fields that fitted, each (offset in the object, bytes):
        // taken from the buffer's fill.
        std::vector<std::pair<u32, u32>> read_into{};
    };
    // Sizes count from the buffer's start, not from the offset. A record is 6 header bytes, 18
    // field bytes, 4 of address and 2 of port: from 10 into 39 the address ends at 38, the port
    // would need 40, so 28 bytes stay. An offer is 6 + 30 + 25 + 8 + 140 = 209. The header goes as
    // two bytes and two halfwords, so 5 bytes of room hold 4.
    const Case cases[] = {
        {"request from 0", 0x56F930, 0, 1328, 0, false, 1, 8, 8},
        {"record from 10 into 40", 0x570600, 1, 40, 10, false, 1, 40, 30},
        {"record from 10 into 39: the port does not fit", 0x570600, 1, 39, 10, false, 0, 10, 28},
        {"offer from 0", 0x5708A0, 2, 1328, 0, false, 1, 209, 209},
        {"offer into 208: the key does not fit", 0x5708A0, 2, 208, 0, false, 0, 0, 69},
        {"an offset at the size", 0x56F660, 0, 40, 40, false, 0, 40, 0},
        {"offer measured without a buffer", 0x5708A0, 2, 0xFFFF, 3, true, 1, 212, 0},
        {"header read from 5 bytes: end 0", 0x56F720, 3, 5, 0, false, 0, 0, 0, {{4, 4}}},
        {"header read from offset 3 of 8 bytes: end 0, not the entry offset", 0x56F720, 3, 8, 3, false, 0, 0, 0,
         {{4, 4}}},
        {"record read from 5 bytes: end back at the entry", 0x570760, 4, 5, 0, false, 0, 0, 0, {{4, 4}}},
        {"offer read from 5 bytes", 0x570940, 5, 5, 2, false, 0, 2, 0, {{4, 2}}},
        // Each field that does not fit, in wire order: what fitted before it stays written.
        {"request into 1: the header's version does not fit", 0x56F930, 0, 1, 0, false, 0, 0, 1},
        {"request into 7: its number does not fit", 0x56F930, 0, 7, 0, false, 0, 0, 6},
        {"record from 10 into 15: the header does not fit", 0x570600, 1, 15, 10, false, 0, 10, 4},
        {"record from 10 into 17: its first word does not fit", 0x570600, 1, 17, 10, false, 0, 10, 6},
        {"record from 10 into 23: its second word does not fit", 0x570600, 1, 23, 10, false, 0, 10, 10},
        {"record from 10 into 33: its last halfword does not fit", 0x570600, 1, 33, 10, false, 0, 10, 22},
        {"offer into 5: the header does not fit", 0x5708A0, 2, 5, 0, false, 0, 0, 4},
        {"offer into 35: the record's port does not fit", 0x5708A0, 2, 35, 0, false, 0, 0, 34},
        {"offer into 60: the block does not fit", 0x5708A0, 2, 60, 0, false, 0, 0, 36},
        {"offer into 68: the link value does not fit", 0x5708A0, 2, 68, 0, false, 0, 0, 61},
        {"record read from 10 bytes: its words do not fit", 0x570760, 4, 10, 0, false, 0, 0, 0, {{4, 6}, {0x0C, 4}}},
        {"record read from 29 bytes: its port does not fit", 0x570760, 4, 29, 0, false, 0, 0, 0,
         {{4, 6}, {0x0C, 18}, {0x20, 4}}},
        {"offer read from 12 bytes: its record does not fit", 0x570940, 5, 12, 0, false, 0, 0, 0, {{4, 6}, {0x10, 6}}},
        {"offer read from 40 bytes: its block does not fit", 0x570940, 5, 40, 0, false, 0, 0, 0,
         {{4, 6}, {0x10, 6}, {0x18, 18}, {0x2C, 6}}},
    };
    for (const Case& c : cases) {
        const u32 buffer = f.bump(1400), end = f.bump(4);
        for (u32 i = 0; i < 1400; ++i) f.put8(buffer + i, 0xEE);
        // No case expects 0x5555, so a routine that never stores the end word fails even where the
        // expected end is 0.
        f.put32(end, 0x5555);
        // The last three are made anew for each case, so a read cannot pass on bytes an earlier
        // case left behind.
        const u32 objects[] = {
            request, copy, offer, fresh(0x10, 0x60BBF0), fresh(0x28, kRecordVtable), fresh(0xE4, 0x60D658)};
        const u32 object = objects[c.object];
        // fresh sets only the outer vtable. The embedded record needs its own as well, stored
        // before the snapshot so that it does not count as a write of the routine.
        if (c.object == 5) f.put32(object + 0x0C, kRecordVtable);
        const auto diff = GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, object, {c.null_buffer ? 0u : buffer, c.size, c.offset, end});
        EXPECT_EQ(r.removed, 16u) << c.what;
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        // The end word; a write's bytes from the offset (their wire form is
        // the layout row's) and nothing else of the buffer; a read's fields
        // that fitted, and nothing of the field that did not nor past it.
        GuestWrites wrote;
        wrote.u32(end, c.end);
        if (c.written != 0) wrote.bytes(buffer + c.offset, f.read(buffer + c.offset, c.written));
        // The buffer was filled with 0xEE throughout, so each field a read managed to store must
        // hold that byte, whatever offset it came from.
        for (const auto& [at, n] : c.read_into) wrote.bytes(object + at, Bytes(n, 0xEE));
        EXPECT_TRUE(diff.wrote(wrote)) << c.what;
    }
}

TEST_P(SessionMessagesTest, WireLayoutsAndRoundTrips) {
    const u32 buffer = f.bump(1328), end = f.bump(4);
    // The request: 01 02 00 00 00 00, then its number low byte first.
    f.run(0x56F930, request, {buffer, 1328, 0, end});
    EXPECT_EQ(f.read(buffer, 8), (Bytes{1, 2, 0, 0, 0, 0, 0x34, 0x12}));
    // The offer: header, the record's own kind at 6, block at 36, link
    // value at 61, key at 69.
    f.calls.clear();
    ASSERT_EQ(f.run(0x5708A0, offer, {buffer, 1328, 0, end}).eax & 0xFF, 1u);
    // The call list is emptied just before the write, so only calls made by that write can appear
    // in it.
    EXPECT_TRUE(std::none_of(f.calls.begin(), f.calls.end(), [](const PcRaceCall& c) { return c.address == 0x570600; }))
        << "the record's write runs in the network set, behind the bulk set";
    EXPECT_EQ(f.read(buffer, 6), (Bytes{3, 2, 0x78, 0x56, 0, 0}));
    EXPECT_EQ(f.read(buffer + 6, 6), (Bytes{7, 2, 0x11, 0x22, 0x33, 0x44}));
    // Wire bytes 12 to 29 match the record from +0x0C: the two padding bytes after its header are
    // not sent, so the six header bytes at 6 lead straight into the fields.
    EXPECT_EQ(f.read(buffer + 12, 18), f.read(record + 0x0C, 18));
    // Address and port go out low byte first: 0xC0A80001 becomes 01 00 A8 C0 and 0x1F90 becomes 90
    // 1F.
    EXPECT_EQ(f.read(buffer + 30, 6), (Bytes{0x01, 0x00, 0xA8, 0xC0, 0x90, 0x1F}));
    EXPECT_EQ(f.read(buffer + 36, 25), block_bytes);
    EXPECT_EQ(f.read(buffer + 61, 8), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f.read(buffer + 69, 140), key_bytes);
    // Read back into a fresh offer, with a version other than 2 taken as
    // it comes.
    f.put8(buffer + 7, 9);
    const u32 back = fresh(0xE4, 0x60D658);
    f.put32(back + 0x0C, kRecordVtable);
    // The size given is exactly the message's 209 bytes, so the last field must be accepted when
    // it ends right at the limit.
    ASSERT_EQ(f.run(0x570940, back, {buffer, 209, 0, end}).eax & 0xFF, 1u);
    EXPECT_EQ(f.u32(end), 209u);
    EXPECT_EQ(f.read(back + 4, 6), f.read(offer + 4, 6));
    EXPECT_EQ(f.u8(back + 0x11), 9) << "the record's version as read";
    // The comparison starts after the version byte at +0x11, which was changed to 9 in the buffer
    // and no longer equals the source offer's.
    EXPECT_EQ(f.read(back + 0x12, 0x1A), f.read(offer + 0x12, 0x1A));
    EXPECT_EQ(f.read(back + 0x34, 0xA9), f.read(offer + 0x34, 0xA9));
    // A failed read keeps what it read before the field that did not fit.
    const u32 partial = fresh(0x28, kRecordVtable);
    // A marker in the record's second word, which the read below must leave alone.
    f.put32(partial + 0x10, 0x77777777);
    // Starts at the record inside the offer's image, which has the same form as a record sent
    // alone. Of 12 bytes the header takes 6 and the first word 4; the second word would end at 14,
    // so the read fails there.
    EXPECT_EQ(f.run(0x570760, partial, {buffer + 6, 12, 0, end}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u8(partial + 4), 7);
    EXPECT_EQ(f.u32(partial + 0x0C), f.u32(record + 0x0C));
    EXPECT_EQ(f.u32(partial + 0x10), 0x77777777u) << "the field past the end keeps its value";
}

// The argument decides whether the memory is given back after the clean-up: 0 leaves the object
// allocated, 1 frees it. Either way the object's address is returned.
TEST_P(SessionMessagesTest, DestructorsMarkTheAddressAndFreeOnFlag) {
    for (const u32 flags : {0u, 1u}) {
        frees.clear();
        // Only the address word marked: the vtables stay as they were.
        const u32 r = fresh(0x28, kRecordVtable);
        f.run(0x56BDE0, r, {record});
        // Taken after the constructor has run, so the diff holds the destructor's writes alone.
        const auto record_gone = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x56BED0, r, {flags}).eax, r);
        EXPECT_TRUE(record_gone.wrote(GuestWrites().u32(r + 0x20, 0xDEADBEEF))) << flags;
        const u32 o = fresh(0xE4, 0x60D658);
        f.run(0x570A30, o, {1, record, block, value, key});
        const auto offer_gone = GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x570A10, o, {flags}).eax, o);
        // The offer's destructor reaches its embedded record: that record starts at +0x0C and its
        // address word is at +0x20 within it.
        EXPECT_TRUE(offer_gone.wrote(GuestWrites().u32(o + 0x0C + 0x20, 0xDEADBEEF))) << flags;
        EXPECT_EQ(frees, flags ? (std::vector<u32>{r, o}) : std::vector<u32>{}) << flags;
    }
}

// ---- Handshake sessions -------------------------------------------------------

TEST_P(SessionsSetsTest, RequestPhaseCadenceAttemptsAndTheSameNumber) {
    // With a resend interval of 2 and one tick per second, elapsed time must exceed 2, so sends
    // fall at 3, 6, 9 and 12. A limit of 3 lets attempts 0 to 3 through, and the tick at 15 finds
    // 4 and gives up.
    struct Case {
        const char* what;
        float attempts;
        u32 sends;
    };
    for (const Case& c :
         {Case{"a limit of 3: four sends", 3.0f, 4}, Case{"a limit of 2.5: attempts 0 to 2", 2.5f, 3}}) {
        sent.clear();
        logs.clear();
        // The previous case ended with the state at 0 and the counter past its limit, so counter,
        // state and stamp all go back to their starting values.
        f.put8(session + 0x54, 0);
        f.put32(session + 0x38, 1);
        f.put32(session + 0x50, 0);
        limits(30.0f, 2.0f, c.attempts);
        // Ticks every second: a request when more than 2 seconds have passed
        // since the last one.
        u32 ticks = 0;
        const auto diff = GuestDiff::writable(f.memory);
        // Stops as soon as the session leaves the request phase; the bound of 20 ends the loop if
        // it never does.
        for (double t = 1; t < 20 && f.u32(session + 0x38) == 1; t += 1, ++ticks) {
            seconds(t);
            f.run(0x56D3B0, session, {});
        }
        ASSERT_EQ(sent.size(), c.sends) << c.what;
        for (const Sent& s : sent) {
            EXPECT_EQ(s.dest, session + 0x2C);
            EXPECT_EQ(s.bytes, (Bytes{1, 2, 0, 0, 0, 0, 0x34, 0x12})) << c.what << ": the same request number";
        }
        // Over every tick: the state given up, the attempts (the last one
        // refused), the stamp of the last send, and nothing else.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(session + 0x38, 0)
                                   .u8(session + 0x54, static_cast<std::uint8_t>(c.sends + 1))
                                   .u32(session + 0x50, stamp_at(3.0 * c.sends))))
            << c.what;
        std::vector<u32> want(c.sends, 716);
        want.push_back(720);
        EXPECT_EQ(lines(), want) << c.what;
        // The count includes the refusing tick, one interval of 3 after the last send: 4 sends
        // take 15 ticks and 3 sends take 12.
        EXPECT_EQ(ticks, 3 * c.sends + 3) << c.what;
    }
}

TEST_P(SessionsSetsTest, LinkStatesAndTheTimeLimit) {
    struct Case {
        const char* what;
        u32 link_state;
        double now;
        std::vector<u32> lines;
        u32 sends, state;
    };
    // Link states 3 and 5 let the session go on; 0, 1, 2 and 4 end it, each with its own log line.
    // The time limit is checked even after the link has ended the session, so link 2 at 31 seconds
    // logs both lines. Nothing is sent in a tick that gives up.
    const Case cases[] = {
        {"link 0", 0, 5, {193}, 0, 0},
        {"link 1: its address text, no request", 1, 5, {201}, 0, 0},
        {"link 2", 2, 5, {206}, 0, 0},
        {"link 3", 3, 5, {716}, 1, 1},
        {"link 4", 4, 5, {213}, 0, 0},
        {"link 5", 5, 5, {716}, 1, 1},
        {"past the time limit", 3, 31, {221}, 0, 0},
        {"link 2 past the time limit: both", 2, 31, {206, 221}, 0, 0},
        {"not yet due", 3, 1.5, {}, 0, 1},
    };
    for (const Case& c : cases) {
        sent.clear();
        logs.clear();
        f.put32(link + 8, c.link_state);
        f.put32(session + 0x38, 1);
        f.put8(session + 0x54, 0);
        f.put32(session + 0x50, 0);
        seconds(c.now);
        const auto diff = GuestDiff::writable(f.memory);
        f.run(0x56D3B0, session, {});
        EXPECT_EQ(lines(), c.lines) << c.what;
        EXPECT_EQ(sent.size(), c.sends) << c.what;
        // The state when given up; a request's stamp and attempt.
        GuestWrites ticked;
        // The state word starts at 1, so it counts as written only where the session was given up.
        if (c.state != 1) ticked.u32(session + 0x38, c.state);
        if (c.sends != 0) ticked.u32(session + 0x50, stamp_at(c.now)).u8(session + 0x54, 1);
        EXPECT_TRUE(diff.wrote(ticked)) << c.what;
        if (c.link_state <= 1 && !logs.empty()) {
            ASSERT_FALSE(link_texts.empty());
            // The link's address record as text: its invalid address gives no
            // host part, then its port (0) in the image's ":%u".
            EXPECT_EQ(link_texts.back(), ":0") << c.what << ": the link's address as text";
            EXPECT_EQ(logs[0].site[1], 0x60C938u);
            EXPECT_EQ(logs[0].format, c.link_state == 0 ? 0x60C968u : 0x60C900u);
        }
    }
    // In the offer phase past the time limit, with an offer due too.
    sent.clear();
    logs.clear();
    f.put32(link + 8, 3);
    // At 40 seconds with an offer stamp of 0 an offer would be due, but the 30-second limit comes
    // first and nothing is sent.
    f.put32(session + 0x38, 2);
    seconds(40);
    f.run(0x56D3B0, session, {});
    EXPECT_EQ(lines(), (std::vector<u32>{221}));
    EXPECT_TRUE(sent.empty());
}

TEST_P(SessionsSetsTest, AttemptCounterWrapsAt8Bits) {
    // A limit of 300 lies above what one byte can hold, so the attempt check cannot end the
    // session and the wrap from 255 to 0 can be seen.
    limits(30.0f, 2.0f, 300.0f);
    f.put8(session + 0x54, 255);
    seconds(5);
    const auto diff = GuestDiff::writable(f.memory);
    f.run(0x56D3B0, session, {});
    EXPECT_EQ(sent.size(), 1u);
    // The counter's byte alone wraps; the state stays 1.
    EXPECT_TRUE(diff.wrote(GuestWrites().u8(session + 0x54, 0).u32(session + 0x50, stamp_at(5))));
}

// Starts sessions directly in the offer phase and replaces the key export, so an offer's contents
// depend only on what the test put in memory.
class OfferTest : public SessionsSetsTest {
protected:
    u32 export_error = 0;
    void SetUp() override {
        SessionsTest::SetUp();
        f.put32(session + 0x38, 2);
        f.stand_in(kExport, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            if (export_error != 0) return export_error;
            // 130 bytes are fewer than the 140-byte key field, so a sent offer also shows the ten
            // zero bytes that fill it up.
            for (u32 i = 0; i < 130; ++i) x.put8(c.args[0] + i, static_cast<std::uint8_t>(0x80 + i));
            x.put32(c.args[1], 130);
            return 0u;
        });
    }
    // An endpoint object with two addresses, a primary and its byte.
    u32 endpoint() {
        const u32 e = object(0x28);
        const u32 list = f.bump(16);
        f.put32(list, 0x01020304);
        f.put32(list + 4, 80);
        f.put32(list + 8, 0x05060708);
        f.put32(list + 12, 81);
        f.put32(e + 0x08, list);
        f.put32(e + 0x0C, 2);
        // Both words hold the number of addresses in the list. The offer's block has three slots
        // for such addresses, so with two of them the third goes out as the invalid address.
        f.put32(e + 0x10, 2);
        f.put32(e + 0x14, 0x090A0B0C);
        f.put32(e + 0x18, 82);
        f.put8(e + 0x24, 0x5E);
        return e;
    }
};

TEST_P(OfferTest, AnOfferCarriesTheRecordBlockAndKeyAndEntersTheOfferPhase) {
    struct Case {
        const char* what;
        bool own_endpoint;
        u32 export_error;
        std::vector<u32> lines;
    };
    const Case cases[] = {
        {"no own endpoint: the empty block", false, 0, {66, 839}},
        {"an own endpoint's block", true, 0, {66, 839}},
        {"a failed export: logged, still sent", true, 6, {66, 119, 827, 839}},
    };
    for (const Case& c : cases) {
        sent.clear();
        logs.clear();
        export_error = c.export_error;
        const u32 registry = f.u32(0x85EBA8);
        const u32 own = c.own_endpoint ? endpoint() : 0u;
        // The registry's first word is the own endpoint. Zero means there is none, and the block
        // is then sent with its four address slots invalid and its last byte 0.
        f.put32(registry, own);
        f.put8(session + 0x5C, 0);
        f.put32(session + 0x38, 2);
        f.put32(session + 0x58, 0);
        // The record's current contents at send time.
        f.put8(record + 0x0C, static_cast<std::uint8_t>(sent.size() + 0x42));
        seconds(5);
        const auto diff = GuestDiff::writable(f.memory);
        f.run(0x56D3B0, session, {});
        // The offer's stamp and attempt: the offer built, written and
        // destroyed in the call's own frame, the record and the endpoint as
        // they were.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(session + 0x58, stamp_at(5)).u8(session + 0x5C, 1))) << c.what;
        ASSERT_EQ(sent.size(), 1u) << c.what;
        const Bytes& b = sent[0].bytes;
        // The length does not depend on the case: absent parts are filled in, not left out.
        ASSERT_EQ(b.size(), 209u) << c.what;
        EXPECT_EQ(sent[0].dest, session + 0x2C);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 6), (Bytes{3, 2, 0x78, 0x56, 0, 0})) << c.what;
        EXPECT_EQ(b[6], 7) << c.what << ": the record's own kind";
        // Byte 12 on the wire is the record's +0x0C. The value was changed after the session was
        // built, so a match shows that the record is read when the offer is sent.
        EXPECT_EQ(b[12], 0x42) << c.what;
        // The block is four slots of six bytes, address then port, low byte first, and one final
        // byte. The endpoint's two listed addresses take the first slots, its primary address the
        // fourth, and 0x5E comes last.
        const Bytes block(b.begin() + 36, b.begin() + 61);
        if (c.own_endpoint)
            EXPECT_EQ(block, (Bytes{4,    3, 2,    1, 80, 0,   8,   7,   6, 5,  81, 0,   0,
                                    0xFF, 0, 0xFF, 0, 0,  0xC, 0xB, 0xA, 9, 82, 0,  0x5E}))
                << c.what;
        else
            EXPECT_EQ(block, (Bytes{0,    0xFF, 0,    0xFF, 0, 0, 0,    0xFF, 0,    0xFF, 0, 0, 0,
                                    0xFF, 0,    0xFF, 0,    0, 0, 0xFF, 0,    0xFF, 0,    0, 0}))
                << c.what;
        EXPECT_EQ(Bytes(b.begin() + 61, b.begin() + 69), Bytes(8, 1)) << c.what << ": the link value's fill, no link";
        for (u32 i = 0; i < 140; ++i) {
            // A successful export gives 130 bytes and then zeros; a failed one leaves the whole
            // field zero.
            const std::uint8_t want = c.export_error == 0 && i < 130 ? static_cast<std::uint8_t>(0x80 + i) : 0;
            ASSERT_EQ(b[69 + i], want) << c.what << " key byte " << i;
        }
        EXPECT_EQ(lines(), c.lines) << c.what;
        const auto offer_log = log_watch.calls.back();
        EXPECT_EQ(offer_log.args[3], 0x1234u) << c.what << ": the request number";
        EXPECT_EQ(offer_log.args[4], 0x5678u) << c.what << ": the offer number";
    }
}

TEST_P(OfferTest, AttemptsRunOutAndTheLinkValueComesFromThePeerLink) {
    // A registry map of one bucket holding the peer's link.
    const u32 registry = f.u32(0x85EBA8);
    const u32 peer_endpoint = object(0x28), key_endpoint = object(0x28), peer_link = object(0x20);
    f.put32(peer_link + 8, 3);
    // The same address and port as the session's peer, which is what identifies this link as the
    // one whose value belongs in the offer.
    f.put32(peer_link + 0x0C, 0x0A000002);
    f.put32(peer_link + 0x10, 3074);
    f.put32(peer_link + 0x14, peer_endpoint);
    // Two words sent low byte first, so the eight bytes on the wire run 11 22 33 44 55 66 77 88.
    f.put32(peer_link + 0x18, 0x44332211);
    f.put32(peer_link + 0x1C, 0x88776655);
    const u32 node = f.bump(12), buckets = f.bump(4);
    f.put32(node, peer_link);
    f.put32(node + 4, key_endpoint);
    // With a single bucket the node is found whatever the key's hash is, so the test need not
    // compute one.
    f.put32(buckets, node);
    f.put32(registry + 4, 1);
    f.put32(registry + 8, 1);
    f.put32(registry + 0x14, buckets);
    // A limit of 1 allows attempts 0 and 1, sent at 3 and 6 seconds; the tick at 9 finds 2, logs
    // 847 and ends the session.
    limits(30.0f, 2.0f, 1.0f);
    for (double t : {3.0, 6.0, 9.0}) {
        seconds(t);
        f.run(0x56D3B0, session, {});
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Bytes(sent[0].bytes.begin() + 61, sent[0].bytes.begin() + 69),
              (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(lines(), (std::vector<u32>{839, 839, 847}));
    EXPECT_EQ(f.u32(session + 0x38), 0u);
    EXPECT_EQ(f.u32(peer_link + 4), 1u) << "the peer link's reference given back";
    EXPECT_EQ(f.u32(peer_endpoint + 4), 1u);
}

// Each fixture class needs its own instantiation: the one for SessionsSetsTest does not cover the
// two classes derived from it, and without these lines their tests would not run.
INSTANTIATE_TEST_SUITE_P(Sets, SessionsSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, OfferTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);
INSTANTIATE_TEST_SUITE_P(Sets, SessionMessagesTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

}  // namespace netlib_sessions_suite
}  // namespace velora::test
