// The session search and the withdraw over the scripted library: the
// search request's criteria, the host entries made from listed sessions
// (their address, the connection classes, the counts, the names), the
// compaction of the hosts heard, the search's phases with its probe round
// and its failures, and the withdraw's request, reply and time-out.
#include <deque>

#include "lan/lan_state.h"
#include "lan_announce_fixture.h"
#include "support/guest_ranges.h"
#include "runtime/native_runtime_context.h"

namespace velora::test {
namespace lan_match_search_tests {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

constexpr u32 S = kAnnSearch, W = kAnnWithdraw;
// The Winsock thunks the import slots hold, as the network play's import
// hook numbers them: sendto, recvfrom and the byte swap.
constexpr u32 kSendThunk = 0xFA10004, kRecvThunk = 0xFA10008, kSwapThunk = 0xFA1000C;

struct Datagram {
    Bytes bytes;
    u32 ip;
};

class LanMatchSearchTest;
LanMatchSearchTest* current = nullptr;
bool winsock(vlrx86::Cpu& cpu, u32 target);

class LanMatchSearchTest : public LanAnnounceTest {
    friend bool winsock(vlrx86::Cpu& cpu, u32 target);

protected:
    std::deque<Datagram> inbox;
    std::vector<std::pair<Bytes, u32>> sent;
    // The query's own write (its slot 1) and the reply list's read: what the
    // request sender and the reply reader reach.
    std::vector<u32> queries;

    void SetUp() override {
        LanAnnounceTest::SetUp();
        for (const u32 format : {0x627CE8u, 0x627CBCu, 0x627C84u, 0x625DF8u}) f.image(format, {0});
        f.stand_in(0x580265, 0);
        f.image32(0x627FC0, {kDeleter, kSlotTwo});
        f.stand_in(kSlotTwo, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            queries.push_back(c.ecx);
            return 0u;
        });
        // The reply list's read, stood in where a test gives it records.
        f.image32(0x627FB8, {kDeleter, kSlotPair});
        f.stand_in(0x5816BD, 20);
        f.stand_in(0x58165D, 16);
        f.stand_in(0x45AC10, 0, [this](TranslatedFixture&, const PcRaceCall&) { return client; });
        // The sockets: the main one, sends recorded, datagrams queued.
        f.block(0x65B510, 0x20);
        f.image32(0x627C48, {0x491900});
        f.image32(0x5961FC, {kSendThunk, kRecvThunk, kSwapThunk, 0, kSwapThunk});
        f.stand_in(0x491990, 0, [](TranslatedFixture&, const PcRaceCall&) { return 7u; });
        current = this;
        f.module.import_hook = &winsock;
        f.put32(S, 0x627D50);
        f.put32(S + 12, 0xFFFFFFFF);
        f.put32(W, 0x627D40);
        f.put32(W + 12, 0xFFFFFFFF);
        f.put32(kAnnCurrent, kAnnGameSession);
    }
    std::vector<u32> record(u32 at) const { return {f.u32(at + 4), f.u32(at + 8), f.u32(at + 12)}; }
    u32 handle(u32 i = 0) const { return channel + 4 + 12 * i; }
    // A listed session: its host's connection, public address, counts,
    // flag word, names and settings.
    u32 listed(u32 public_ip, const std::vector<u32>& own, u32 host_class = 0) {
        const u32 info = f.bump(128);
        f.run(0x431C70, info, {});
        const u32 c = connection(public_ip, own);
        f.put32(info + 28, c);
        for (u32 i = 0; i < 24; ++i) f.put8(info + 4 + i, static_cast<std::uint8_t>(0x30 + i));
        f.write(info + 32, {5, 3, 2, 1});
        f.put32(info + 36, 2);
        put_text(info + 40, "Hostname");
        put_text(info + 57, "Roomname");
        for (u32 j = 0; j < 13; ++j) f.put32(info + 76 + 4 * j, 40 + j);
        f.put32(info + 76 + 48, host_class);
        return info;
    }
    void matrix(u32 mine, u32 theirs, std::uint16_t v) {
        Bytes m(18, 0);
        m[2 * (mine + 3 * theirs)] = static_cast<std::uint8_t>(v);
        f.image(kAnnMatrix, m);
    }
    void start_search() {
        f.put32(S + 24, 0);
        f.put32(S + 32, 1);
        f.run(0x48F8E0, S + 4, {});
        f.put32(S + 4, 1);
    }
    void frame() { f.run(0x432D50, S, {}); }
    static Bytes probe_answer() { return {11, 0, 18, 1, 2, 3, 4, 0xEF, 0xA1, 0, 0, 0, 0}; }
};

// Sends recorded, datagrams handed out from the test's inbox, swaps.
bool winsock(vlrx86::Cpu& cpu, u32 target) {
    using platform::translated_arg;
    LanMatchSearchTest& t = *current;
    TranslatedFixture& x = t.f;
    if (target == kSwapThunk) {
        const u32 v = translated_arg(cpu, 0);
        platform::translated_return(cpu, ((v & 0xFF) << 8) | ((v >> 8) & 0xFF), 4);
        return true;
    }
    if (target == kSendThunk) {
        const u32 buffer = translated_arg(cpu, 1), n = translated_arg(cpu, 2), to = translated_arg(cpu, 4);
        t.sent.push_back({x.read(buffer, n), x.u32(to + 4)});
        platform::translated_return(cpu, n, 24);
        return true;
    }
    if (target == kRecvThunk) {
        const u32 buffer = translated_arg(cpu, 1), from = translated_arg(cpu, 4);
        if (t.inbox.empty()) {
            platform::translated_return(cpu, 0xFFFFFFFF, 24);
            return true;
        }
        const Datagram d = t.inbox.front();
        t.inbox.pop_front();
        x.write(buffer, d.bytes);
        x.memory.put16(from, 2);
        x.memory.put16(from + 2, 0xEFA1);
        x.put32(from + 4, d.ip);
        platform::translated_return(cpu, static_cast<u32>(d.bytes.size()), 24);
        return true;
    }
    return false;
}

// ---- The request and the list -----------------------------------------------------------

// Every writable byte but the blocks the library took from `mark` on (its
// request streams and messages, in the library's own form) and the stack.
test_support::GuestDiff outside_new_blocks(const TranslatedFixture& x, u32 mark) {
    return test_support::GuestDiff(x.memory, test_support::without(test_support::GuestRanges::writable(x.memory), mark, x.heap_end - mark));
}

TEST_F(LanMatchSearchTest, RequestCriteria) {
    for (u32 j = 0; j < 13; ++j) f.put32(kAnnFilter + 4 * j, 0xFFFFFFFF);
    f.put32(kAnnFilter + 4 * 2, 0);
    f.put32(kAnnFilter + 4 * 5, 3);
    std::vector<u32> criteria;
    f.stand_in(kSlotTwo, 4, [&](TranslatedFixture& x, const PcRaceCall& c) {
        EXPECT_EQ(x.u32(c.ecx), 0x627FC0u);
        EXPECT_EQ(x.u32(c.ecx + 4), 1u);
        EXPECT_EQ(x.u32(c.ecx + 8), 25u);
        for (u32 j = 0; j < 13; ++j) criteria.push_back(x.u32(c.ecx + 12 + 4 * j));
        return 0u;
    });
    // The search's record words other than a clear record's, so that the
    // clear shows.
    f.put32(S + 8, 0x66);
    f.put32(S + 12, 0x44);
    u32 mark = f.heap_next;
    auto diff = outside_new_blocks(f, mark);
    const auto r = f.run(0x433760, 0, {S});
    EXPECT_EQ(r.removed, 4u);
    std::vector<u32> want(13, 0x7FFFFFFF);
    want[2] = 0;
    want[5] = 3;
    EXPECT_EQ(criteria, want);
    EXPECT_EQ(submits, 1u);
    // The client's sender, made on first use in a block of its own, kept in
    // the client and the context; the channel's first handle sent (status
    // 1, its sequence byte one on) and kept as the search's request; the
    // record cleared with code 1. The query lived on the stack.
    const u32 sender = f.u32(client + 20);
    EXPECT_GE(sender, mark);
    EXPECT_LT(sender, f.heap_next);
    {
        test_support::GuestWrites w;
        w.u32(client + 20, sender).u32(ctx + 4, sender);
        w.u32(handle(), 1).u8(handle() + 8, 1);
        w.u32(S + 20, handle()).u32(S + 4, 1).u32(S + 8, 0).u32(S + 12, 0xFFFFFFFF);
        EXPECT_TRUE(diff.wrote(w));
    }
    // No handle (every slot of the channel busy): the record left cleared,
    // the request word 0.
    for (u32 i = 0; i < 10; ++i) f.put32(handle(i), 1);
    f.put32(S + 4, 7);
    f.put32(S + 8, 0x66);
    mark = f.heap_next;
    diff = outside_new_blocks(f, mark);
    f.run(0x433760, 0, {S});
    // The sender keeps the submit's status: 1, no slot free.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(sender + 4, 1).u32(S + 20, 0).u32(S + 4, 0).u32(S + 8, 0)));
}

// ---- Host entries --------------------------------------------------------------------------

// The host-table entry an accepted session fills from its listed record
// `info`: two clear words, the id and key, the address chosen, the places
// (open public, open private, joined public and private summed), the two
// names as their texts, the flag, the 13 settings and `answered` 0.
test_support::GuestWrites& accepted_entry(test_support::GuestWrites& w, const TranslatedFixture& x, u32 entry, u32 info,
                                          u32 ip) {
    const auto text = [&](u32 at) {
        std::string t;
        for (u32 i = 0; i < 16 && x.u8(at + i) != 0; ++i) t.push_back(static_cast<char>(x.u8(at + i)));
        return t;
    };
    w.u32(entry, 0).u32(entry + 4, 0).bytes(entry + 8, x.read(info + 4, 24)).u32(entry + 32, ip);
    w.u32(entry + 36, x.u8(info + 32)).u32(entry + 40, x.u8(info + 34)).u32(entry + 44, x.u8(info + 33) + x.u8(info + 35));
    w.text(entry + 48, text(info + 40)).text(entry + 65, text(info + 57)).u8(entry + 82, x.u32(info + 36) != 0 ? 1 : 0);
    for (u32 j = 0; j < 13; ++j) w.u32(entry + 84 + 4 * j, x.u32(info + 76 + 4 * j));
    return w.u8(entry + 136, 0);
}

TEST_F(LanMatchSearchTest, HostEntriesTable) {
    struct Case {
        const char* name;
        u32 public_ip;
        std::vector<u32> own;
        u32 my_class, host_class;
        std::uint16_t allowed;  // the matrix entry of the pair
        bool listed;
        u32 ip;
    };
    const Case cases[] = {
        {"shared public address: the first own address", 0x01020304, {0x0B00000B, 0x0C00000C}, 0, 1, 0, true, 0x0B00000B},
        {"another public address, matrix 0", 0x09090909, {0x0B00000B}, 0, 1, 0, false, 0},
        {"another public address allowed", 0x09090909, {0x0B00000B}, 1, 2, 1, true, 0x09090909},
        {"no own address", 0x01020304, {}, 0, 0, 1, false, 0},
        {"a host class past the table", 0x09090909, {0x0B00000B}, 0, 3, 1, false, 0},
        {"this machine's class past the table", 0x09090909, {0x0B00000B}, 7, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        f.put32(kAnnHostCount, 2);
        const u32 entry = kAnnHosts + 144 * 2;
        f.write(entry, Bytes(144, 0xEE));
        f.put32(kAnnClass, c.my_class);
        matrix(c.my_class < 3 ? c.my_class : 0, c.host_class < 3 ? c.host_class : 0, c.allowed);
        const u32 info = listed(c.public_ip, c.own, c.host_class);
        const u32 theirs = f.u32(info + 28);
        const u32 mark = f.heap_next;
        const auto diff = outside_new_blocks(f, mark);
        const auto r = f.run(0x433320, info, {});
        EXPECT_EQ(r.eax & 0xFF, 1u) << c.name;
        EXPECT_EQ(r.removed, 0u);
        // An accepted session's entry and the count; a refused one gives its
        // entry back with only `answered` cleared. The address array copied
        // lies in the library's blocks; the references taken are dropped.
        {
            test_support::GuestWrites w;
            if (c.listed) accepted_entry(w.u32(kAnnHostCount, 3), f, entry, info, c.ip);
            else w.u8(entry + 136, 0);
            EXPECT_TRUE(diff.wrote(w)) << c.name;
        }
        EXPECT_EQ(f.u32(kAnnHostCount), c.listed ? 3u : 2u) << c.name;
        EXPECT_EQ(f.u32(theirs + 4), 1u) << c.name << ": the references given back";
        EXPECT_EQ(f.u32(own_connection + 4), 1u) << c.name;
        if (!c.listed) continue;
        EXPECT_EQ(f.u32(entry), 0u);
        EXPECT_EQ(f.u32(entry + 4), 0u);
        EXPECT_EQ(f.read(entry + 8, 24), f.read(info + 4, 24)) << c.name;
        EXPECT_EQ(f.u32(entry + 32), c.ip) << c.name;
        EXPECT_EQ(f.u32(entry + 36), 5u) << "places: open public";
        EXPECT_EQ(f.u32(entry + 40), 2u) << "open private";
        EXPECT_EQ(f.u32(entry + 44), 4u) << "occupancy: joined public 3 and joined private 1";
        EXPECT_EQ(text_at(entry + 48), "Hostname");
        EXPECT_EQ(text_at(entry + 65), "Roomname");
        EXPECT_EQ(f.u8(entry + 82), 1u) << "flags 2 give the flag 1";
        EXPECT_EQ(f.u32(entry + 84), 40u);
        EXPECT_EQ(f.u32(entry + 84 + 48), c.host_class);
        EXPECT_EQ(f.u8(entry + 136), 0u);
    }
    // A full table stores nothing more, nothing at all.
    f.put32(kAnnHostCount, 25);
    const u32 info = listed(0x01020304, {0x0B00000B});
    const u32 mark = f.heap_next;
    const auto diff = outside_new_blocks(f, mark);
    EXPECT_EQ(f.run(0x433320, info, {}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// An accepted session's entry, every byte of it against the whole table:
// the flag byte is 1 for any non-zero flag word, a bit above the low byte
// included; the entries beside it and the names' unused bytes keep theirs.
TEST_F(LanMatchSearchTest, HostEntryWrittenWhole) {
    for (const u32 flags : {0u, 2u, 0x100u, 0x80000000u}) {
        SCOPED_TRACE(flags);
        f.put32(kAnnHostCount, 2);
        f.write(kAnnHosts, Bytes(144 * 25, 0xEE));
        f.put32(kAnnClass, 0);
        matrix(0, 1, 0);
        const u32 info = listed(0x01020304, {0x0B00000B, 0x0C00000C}, 1);
        f.put32(info + 36, flags);
        const u32 entry = kAnnHosts + 144 * 2;
        // Over every writable byte but the library's new blocks (the
        // address array's copy).
        const auto diff = outside_new_blocks(f, f.heap_next);
        EXPECT_EQ(f.run(0x433320, info, {}).eax & 0xFF, 1u);
        test_support::GuestWrites w;
        w.u32(kAnnHostCount, 3).u32(entry, 0).u32(entry + 4, 0);
        w.bytes(entry + 8, f.read(info + 4, 24));
        w.u32(entry + 32, 0x0B00000B).u32(entry + 36, 5).u32(entry + 40, 2).u32(entry + 44, 4);
        w.text(entry + 48, "Hostname").text(entry + 65, "Roomname");
        w.u8(entry + 82, flags != 0 ? 1 : 0);
        for (u32 j = 0; j < 13; ++j) w.u32(entry + 84 + 4 * j, j == 12 ? 1 : 40 + j);
        w.u8(entry + 136, 0);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST_F(LanMatchSearchTest, KeepTheAnsweredEntries) {
    struct Case {
        std::vector<std::uint8_t> answered;
        std::vector<u32> kept;  // the original indices, in order
    };
    for (const Case& c : {Case{{1, 0, 1}, {0, 2}}, Case{{0, 0}, {}}, Case{{1, 1}, {0, 1}}}) {
        f.put32(kAnnHostCount, static_cast<u32>(c.answered.size()));
        for (u32 i = 0; i < c.answered.size(); ++i) {
            const u32 e = kAnnHosts + 144 * i;
            f.write(e, Bytes(144, static_cast<std::uint8_t>(0x10 + i)));
            f.put8(e + 136, c.answered[i]);
        }
        // Each kept entry whole at its new place (one in place copied onto
        // itself changes nothing), the entries past them as they were, and
        // the count.
        test_support::GuestWrites w;
        if (c.kept.size() != c.answered.size()) w.u32(kAnnHostCount, static_cast<u32>(c.kept.size()));
        for (u32 k = 0; k < c.kept.size(); ++k)
            if (c.kept[k] != k) w.bytes(kAnnHosts + 144 * k, f.read(kAnnHosts + 144 * c.kept[k], 144));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x433690, 0, {});
        EXPECT_EQ(r.eax, c.kept.size());
        EXPECT_TRUE(diff.wrote(w));
    }
}

// ---- The search's phases ---------------------------------------------------------------------

// A listener as the event base leaves it, under the class `vtable`: a
// clear event record (code 0, param 0, tag -1) and no next listener.
test_support::GuestWrites& event_made(test_support::GuestWrites& w, u32 at, u32 vtable) {
    return w.u32(at, vtable).u32(at + 4, 0).u32(at + 8, 0).u32(at + 12, 0xFFFFFFFF).u32(at + 16, 0);
}

TEST_F(LanMatchSearchTest, ObjectAndReset) {
    f.write(S, Bytes(40, 0xEE));
    f.registers.esi = S;
    {
        // The 36 bytes of the object, the word after it kept.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x432D00, 0, {}).eax, S);
        test_support::GuestWrites w;
        event_made(w, S, 0x627D50).u32(S + 20, 0).u32(S + 24, 0).u32(S + 28, 0).u32(S + 32, 0);
        EXPECT_TRUE(diff.wrote(w));
    }
    // Reset in phase 2: the table emptied, the record cleared, the probe
    // count kept.
    f.put32(S + 4, 1);
    f.put32(S + 20, handle());
    f.put32(handle(), 2);
    f.put32(S + 24, 30);
    f.put32(S + 28, 3);
    f.put32(S + 32, 2);
    f.put32(S + 16, W);  // a next listener: the reset keeps the link
    f.put32(S + 8, 0x66);
    f.put32(S + 12, 0x44);
    f.put32(kAnnHostCount, 4);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x432D20, S, {});
    // The handle given back (its state 0), the table emptied, the counts
    // but the probe count cleared, the record cleared.
    test_support::GuestWrites w;
    w.u32(handle(), 0).u32(S + 20, 0).u32(kAnnHostCount, 0).u32(S + 24, 0).u32(S + 32, 0);
    w.u32(S + 4, 0).u32(S + 8, 0).u32(S + 12, 0xFFFFFFFF);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(LanMatchSearchTest, IdleAndNotReady) {
    // Code not 1: nothing, even in phase 2 with a handle.
    f.put32(S + 4, 0);
    f.put32(S + 32, 2);
    f.put32(S + 20, handle());
    {
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "code 0: nothing";
    }
    // Pump not 2: only the wait counts.
    start_search();
    f.put32(S + 20, 0);
    state = 1;
    for (u32 i = 0; i < 5; ++i) {
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(S + 24, i + 1))) << i;
    }
    EXPECT_EQ(submits, 0u);
    // 1,200 ticks without a reply: the search fails with 23.
    state = 2;
    frame();
    ASSERT_EQ(f.u32(S + 20), handle());
    f.put32(S + 24, 1199);
    {
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(S + 24, 1200))) << "the 1,200th tick is not past";
    }
    {
        // The 1,201st: failed, the handle given back.
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(S + 24, 1201).u32(S + 4, 2).u32(S + 8, 23).u32(handle(), 0).u32(S + 20, 0)));
    }
    // A reply after that is not read.
    answer(handle(), 0, 5);
    const auto diff = outside_new_blocks(f, f.heap_next);
    frame();
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(LanMatchSearchTest, ReplyProbeRoundAndCompaction) {
    // Two sessions of one host address and one of another, all sharing this
    // machine's public address.
    const u32 a = listed(0x01020304, {0x0B00000B}), b = listed(0x01020304, {0x0B00000B}),
              c = listed(0x01020304, {0x0C00000C});
    start_search();
    frame();
    ASSERT_EQ(f.u32(S + 20), handle());
    EXPECT_EQ(queries.size(), 1u);
    // The reply: kind 5 with three records, read by the list's slot 1 (stood
    // in here by the records copied over the list the search built).
    const u32 reply = answer(handle(), 0, 5);
    field(reply, 8, 3, 32);
    f.stand_in(kSlotPair, 8, [&](TranslatedFixture& x, const PcRaceCall& call) {
        EXPECT_EQ(call.args[0], 3u);
        const u32 sources[3] = {a, b, c};
        for (u32 i = 0; i < 3; ++i) x.write(call.ecx + 8 + 128 * i, x.read(sources[i], 128));
        x.put32(call.ecx + 4, 3);
        const u32 refs = x.u32(call.args[1] + 4) - 1;
        x.put32(call.args[1] + 4, refs);
        return 1u;
    });
    f.put32(kAnnLocalIp, 0x55555555);
    // The table patterned, so that every field of the three entries shows.
    f.write(kAnnHosts, Bytes(144 * 4, 0xEE));
    f.put32(kAnnHostCount, 7);
    {
        // The reply stream, read and deleted as its last reference goes,
        // is the library's; so are the blocks the address copies take.
        const auto diff = test_support::GuestDiff(
            f.memory, test_support::without(test_support::without(test_support::GuestRanges::writable(f.memory), f.heap_next,
                                                                  f.heap_end - f.heap_next),
                                            reply, 36));
        frame();
        // The three entries, each at its host's own address (all share this
        // machine's public one); the count; the handle given back and the
        // request word 0; phase 2; this machine's addresses learnt. The
        // wait, set 0 by the reply and then ticked, is 1 as it was.
        test_support::GuestWrites w;
        w.u32(kAnnHostCount, 3);
        accepted_entry(w, f, kAnnHosts, a, 0x0B00000B);
        accepted_entry(w, f, kAnnHosts + 144, b, 0x0B00000B);
        accepted_entry(w, f, kAnnHosts + 288, c, 0x0C00000C);
        w.u32(handle(), 0).u32(handle() + 4, 0).u32(S + 20, 0).u32(S + 32, 2);
        w.u32(kAnnPublicIp, 0x01020304).u32(kAnnLocalIp, 0x0A00000A);
        EXPECT_TRUE(diff.wrote(w));
    }
    EXPECT_EQ(f.u32(S + 24), 1u) << "set 0 by the reply, then the frame's tick";
    // A phase-2 frame counts a probe tick and a wait tick; the datagram is
    // taken in the frame's own packet.
    const auto ticked = [&] {
        test_support::GuestWrites w;
        return w.u32(S + 28, f.u32(S + 28) + 1).u32(S + 24, f.u32(S + 24) + 1);
    };
    // Phase 2: the first frame hears host 0x0B00000B (both its entries);
    // another type of datagram marks nothing.
    inbox.push_back({probe_answer(), 0x0B00000B});
    {
        test_support::GuestWrites w = ticked();
        w.u8(kAnnHosts + 136, 1).u8(kAnnHosts + 144 + 136, 1);
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(w));
    }
    Bytes other = probe_answer();
    other[2] = 27;
    inbox.push_back({other, 0x0C00000C});
    {
        const test_support::GuestWrites w = ticked();
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(w)) << "another type marks nothing";
    }
    EXPECT_TRUE(inbox.empty()) << "consumed";
    // A datagram too short for its type: dropped and counted (in the
    // network module's counters).
    platform::NativeRuntimeContext context;
    platform::lan::state(context);
    const auto dropped = platform::native_network_stats().dropped;
    inbox.push_back({{1, 0}, 0x0C00000C});
    {
        const test_support::GuestWrites w = ticked();
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(w)) << "a dropped datagram marks nothing";
    }
    EXPECT_EQ(platform::native_network_stats().dropped, dropped + 1);
    EXPECT_TRUE(sent.empty());
    // The frame that sees a probe count of 5 (the sixth of the phase) sends
    // one probe, to the host not heard, and ends the phase.
    frame();
    frame();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(f.u32(S + 28), 5u);
    {
        // The round: the probe count back to 0 and then ticked, phase 3;
        // the probe built and its addresses held in the frame's own records.
        test_support::GuestWrites w;
        w.u32(S + 28, 1).u32(S + 32, 3).u32(S + 24, f.u32(S + 24) + 1);
        const auto diff = outside_new_blocks(f, f.heap_next);
        frame();
        EXPECT_TRUE(diff.wrote(w));
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, 0x0C00000Cu);
    // The head carries this machine's player id (0 here) on the wire.
    EXPECT_EQ(sent[0].first, (Bytes{0, 0, 18, 4, 3, 2, 1, 0xEF, 0xA1, 0x0A, 0, 0, 0x0A}));
    // The next frame keeps the hosts heard (both already in place) and
    // ends the search: the count, phase 0, the record cleared, the wait
    // ticked.
    test_support::GuestWrites w;
    w.u32(kAnnHostCount, 2).u32(S + 32, 0).u32(S + 4, 0).u32(S + 24, f.u32(S + 24) + 1);
    const auto diff = outside_new_blocks(f, f.heap_next);
    frame();
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(LanMatchSearchTest, NoSessionsNoOwnAddressAndAFailedRead) {
    // No own address listed: the local address stays as it was.
    f.put32(own_connection + 16, 0);
    start_search();
    frame();
    const u32 reply = answer(handle(), 0, 5);
    field(reply, 8, 0, 32);
    f.put32(kAnnLocalIp, 0x55555555);
    f.put32(kAnnHostCount, 4);
    const u32 sender = f.u32(ctx + 4);
    f.put32(sender + 4, 0x55);
    // Every writable byte but the library's new blocks and the reply stream
    // it reads and deletes.
    const auto beside_reply = [&](u32 r) {
        return test_support::GuestDiff(
            f.memory, test_support::without(test_support::without(test_support::GuestRanges::writable(f.memory), f.heap_next,
                                                                  f.heap_end - f.heap_next),
                                            r, 36));
    };
    {
        // No sessions: the table emptied and the record cleared (the search
        // ends), the reply's status kept by the sender, the handle given
        // back, phase 2 and the public address learnt; the local address
        // as it was. The wait, set 0 and ticked, is 1 as it was.
        const auto diff = beside_reply(reply);
        frame();
        test_support::GuestWrites w;
        w.u32(kAnnHostCount, 0).u32(S + 4, 0).u32(sender + 4, 0).u32(handle(), 0).u32(handle() + 4, 0).u32(S + 20, 0);
        w.u32(S + 32, 2).u32(kAnnPublicIp, 0x01020304);
        EXPECT_TRUE(diff.wrote(w));
    }
    EXPECT_TRUE(logs.empty()) << "no element past the array asked for";
    // A refused reply: 23.
    start_search();
    frame();
    const u32 refused = answer(handle(), 904);
    {
        // Failed with 23, the status kept, the handle given back; the
        // table and the addresses as they were.
        test_support::GuestWrites w;
        w.u32(S + 4, 2).u32(S + 8, 23).u32(sender + 4, 904).u32(handle(), 0).u32(handle() + 4, 0).u32(S + 20, 0);
        w.u32(S + 24, f.u32(S + 24) + 1);
        const auto diff = beside_reply(refused);
        frame();
        EXPECT_TRUE(diff.wrote(w));
    }
}

// ---- The withdraw ------------------------------------------------------------------------------

TEST_F(LanMatchSearchTest, WithdrawTable) {
    f.write(W, Bytes(32, 0xEE));
    f.registers.esi = W;
    {
        // The slot and the count as the storage leaves them.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x432A90, 0, {}).eax, W);
        test_support::GuestWrites w;
        EXPECT_TRUE(diff.wrote(event_made(w, W, 0x627D40).u32(W + 20, 0)));
    }
    f.put32(W + 28, 0);
    std::vector<Bytes> ids;
    f.stand_in(kSlotDeliver, 8, [&](TranslatedFixture& x, const PcRaceCall& c) {
        const u32 s = x.u32(c.args[0] + 12);
        ids.push_back(x.read(x.u32(s + 8), x.u32(s + 16)));
        ++submits;
        return 1u;
    });
    // Started: the machine's own session; pump 1 counts only.
    f.put32(W + 8, 0x66);
    f.put32(W + 12, 0x44);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x432C60, W, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(W + 24, 0xFFFFFFFF).u32(W + 4, 1).u32(W + 8, 0).u32(W + 12, 0xFFFFFFFF)));
    }
    state = 1;
    f.put32(W + 28, 1199);
    {
        const auto diff = outside_new_blocks(f, f.heap_next);
        f.run(0x432AD0, W, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(W + 28, 1200)));
    }
    {
        // The 1,201st tick: failed with 12, the count back to 0.
        const auto diff = outside_new_blocks(f, f.heap_next);
        f.run(0x432AD0, W, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(W + 4, 2).u32(W + 8, 12).u32(W + 28, 0)));
    }
    // The poll listener busy (code 5): no request, the run times out.
    state = 2;
    f.run(0x432C60, W, {});
    f.put32(kAnnPollCode, 5);
    {
        const auto diff = outside_new_blocks(f, f.heap_next);
        f.run(0x432AD0, W, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(W + 28, 1))) << "no request: the tick alone";
    }
    EXPECT_EQ(submits, 0u);
    f.put32(W + 28, 1200);
    f.run(0x432AD0, W, {});
    EXPECT_EQ(record(W), (std::vector<u32>{2, 12, 0xFFFFFFFF}));
    // Success: code 0, the handle given back, the count 0.
    f.put32(kAnnPollCode, 1);
    f.run(0x432C60, W, {});
    f.run(0x432AD0, W, {});
    ASSERT_EQ(submits, 1u);
    ASSERT_EQ(f.u32(W + 20), handle());
    const u32 reply = answer(handle(), 0);
    f.put32(W + 28, 40);
    {
        // The reply read: the record cleared, the handle given back (its
        // state 0, its reply word 0), the request word 0, the count cleared
        // by the reply and then the frame's tick; the sender keeps the
        // reply's status 0. The reply stream, read and then deleted as its
        // last reference goes, is the library's.
        const u32 sender = f.u32(ctx + 4);
        f.put32(sender + 4, 0x55);
        deleted.clear();
        const auto diff = test_support::GuestDiff(
            f.memory, test_support::without(test_support::without(test_support::GuestRanges::writable(f.memory), f.heap_next,
                                                                  f.heap_end - f.heap_next),
                                            reply, 36));
        f.run(0x432AD0, W, {});
        test_support::GuestWrites w;
        w.u32(W + 4, 0).u32(handle(), 0).u32(handle() + 4, 0).u32(W + 20, 0).u32(W + 28, 1).u32(sender + 4, 0);
        EXPECT_TRUE(diff.wrote(w));
        EXPECT_EQ(deleted, std::vector<u32>{reply});
    }
    // Host slot 3: the session id of entry 3 goes out.
    for (u32 i = 0; i < 8; ++i) f.put8(kAnnHosts + 144 * 3 + 8 + i, static_cast<std::uint8_t>(0xA0 + i));
    f.run(0x432C60, W, {});
    f.put32(W + 24, 3);
    // A request sent marks its handle sent (status 1, its sequence byte one
    // on) and keeps it; the stream and message lie in the library's blocks.
    const auto sent_on = [&](test_support::GuestWrites& w, u32 h) -> test_support::GuestWrites& {
        return w.u32(h, 1).u8(h + 8, static_cast<std::uint8_t>(f.u8(h + 8) + 1)).u32(W + 20, h);
    };
    {
        test_support::GuestWrites w;
        sent_on(w, handle()).u32(W + 28, f.u32(W + 28) + 1);
        const auto diff = outside_new_blocks(f, f.heap_next);
        f.run(0x432AD0, W, {});
        EXPECT_TRUE(diff.wrote(w));
    }
    ASSERT_EQ(submits, 2u);
    // The same request as the one naming this machine's session with that id.
    for (u32 i = 0; i < 8; ++i) f.put8(ctx + 12 + 4 + i, static_cast<std::uint8_t>(0xA0 + i));
    f.put32(W + 20, 0);
    f.registers.esi = W;
    {
        // The first handle still busy: the next one.
        test_support::GuestWrites w;
        sent_on(w, handle(1));
        const auto diff = outside_new_blocks(f, f.heap_next);
        f.run(0x432BF0, 0, {}, W);
        EXPECT_TRUE(diff.wrote(w));
    }
    ASSERT_EQ(ids.size(), 3u);
    // Past the channel's header (its slot and sequence) the requests agree.
    EXPECT_EQ(Bytes(ids[1].begin() + 3, ids[1].end()), Bytes(ids[2].begin() + 3, ids[2].end()));
    EXPECT_NE(Bytes(ids[0].begin() + 3, ids[0].end()), Bytes(ids[1].begin() + 3, ids[1].end()));
    // A refused reply: 12; the reset releases and clears, keeping slot and count.
    {
        // Failed with 12, the reply's status kept by the sender, the handle
        // given back, the count cleared and ticked; the reply stream read
        // and deleted is the library's.
        const u32 refused = answer(f.u32(W + 20), 904);
        const u32 sender = f.u32(ctx + 4);
        test_support::GuestWrites w;
        w.u32(W + 4, 2).u32(W + 8, 12).u32(sender + 4, 904).u32(handle(1), 0).u32(handle(1) + 4, 0).u32(W + 20, 0);
        if (f.u32(W + 28) != 1) w.u32(W + 28, 1);
        const auto diff = test_support::GuestDiff(
            f.memory, test_support::without(test_support::without(test_support::GuestRanges::writable(f.memory), f.heap_next,
                                                                  f.heap_end - f.heap_next),
                                            refused, 36));
        f.run(0x432AD0, W, {});
        EXPECT_TRUE(diff.wrote(w));
    }
    f.put32(W + 20, handle(2));
    f.put32(handle(2), 1);
    f.put32(W + 28, 77);
    {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x432AB0, W, {});
        // Released and cleared; the slot and the count kept.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(handle(2), 0).u32(W + 20, 0).u32(W + 4, 0).u32(W + 8, 0)));
    }
    // Code 0: nothing, even with a handle stored.
    f.put32(W + 20, handle(2));
    const auto diff = outside_new_blocks(f, f.heap_next);
    f.run(0x432AD0, W, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

}  // namespace lan_match_search_tests
}  // namespace velora::test
