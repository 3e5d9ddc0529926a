// The record request over the set's own request builders and reply reader:
// its start steps (what reaches the record service, which handle word keeps
// the request), its completions with and without a page of records, its
// tick with the time-outs, the record service's context, and the routines
// that move work from the record manager into it. The record service's
// sending connection, the payload objects' write slot and the page's read
// slot are the test's.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "netlib_client_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
using i32 = std::int32_t;

constexpr u32 kRequest = 0x98A708, kManager = 0x65F0C0, kServiceWord = 0x98A6FC, kAttachment = 0x98AAA0;
constexpr u32 kEntryVtable = 0x627D20, kQueryVtable = 0x627D2C, kPageVtable = 0x627D38;

std::string bits_le(std::uint64_t v, u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

struct Sent {
    u32 service, operation;
    std::string rest;
};

// One page entry as the read slot fills it.
struct Entry {
    u32 first, value1;
    std::string name;
    u32 id_low, attachment;
};

class RecordRequestsTest : public ClientFixture {
protected:
    std::vector<Sent> sent;
    std::vector<u32> payloads;            // objects whose write slot ran
    std::vector<std::vector<u32>> query;  // the query object's words +4 to +24 when written
    std::vector<Entry> page;              // what the next page read brings
    u32 service = 0, client = 0, context = 0, channel = 0;

    void SetUp() override {
        ClientFixture::SetUp();
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.image32(0x60822C, {kDeleter});
        f.block(0x98A500, 0x700);
        f.block(0x989300, 0x1200);
        f.block(0x7D6880, 0x80);
        f.block(0x7C2300, 0x200);
        f.block(kManager, 121664);
        f.stand_in(kSlotDeliver, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 m = c.args[0], s = x.u32(m + 12);
            Sent got{x.u8(m + 8), 0, ""};
            for (u32 i = 0; i < 8 * x.u32(s + 16); ++i) {
                const bool on = (x.u8(x.u32(s + 8) + i / 8) >> (i % 8)) & 1;
                if (i >= 32 && i < 40) got.operation |= u32{on} << (i - 32);
                if (i >= 40) got.rest += on ? '1' : '0';
            }
            sent.push_back(got);
            return 1u;
        });
        f.image32(kEntryVtable, {kDeleter, kSlotOne});
        f.image32(kQueryVtable, {kDeleter, kSlotOne});
        f.image32(kPageVtable, {kDeleter, kSlotPair});
        f.stand_in(kSlotOne, 4, [this](TranslatedFixture& x, const PcRaceCall& c) {
            payloads.push_back(c.ecx);
            if (x.u32(c.ecx) == kQueryVtable) {
                std::vector<u32> w;
                for (u32 o = 4; o <= 20; o += 4) w.push_back(x.u32(c.ecx + o));
                w.push_back(x.u8(c.ecx + 24));
                query.push_back(w);
            }
            return 0u;
        });
        // The page's read: its entries as the case gives them, their values
        // 2 to 6 and the high words of their id and attachment id each a
        // value of its own (entry_word below).
        f.stand_in(kSlotPair, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.args[1] + 4, x.u32(c.args[1] + 4) - 1);
            x.put32(c.ecx + 4, 0x77);
            x.put32(c.ecx + 8, static_cast<u32>(page.size()));
            for (u32 i = 0; i < page.size() && i < 16; ++i) {
                const u32 e = c.ecx + 16 + 232 * i;
                x.put32(e + 104, page[i].first);
                x.put32(e + 112, page[i].value1);
                x.put32(e + 152, page[i].id_low);
                x.put32(e + 136, page[i].attachment);
                for (const u32 at : {116u, 120u, 124u, 128u, 132u, 140u, 156u}) x.put32(e + at, entry_word(at, i));
                for (u32 j = 0; j < 72; ++j) x.put8(e + 160 + j, j < page[i].name.size() ? page[i].name[j] : 0);
            }
            return 1u;
        });
        f.stand_in(0x5816BD, 20);
        f.stand_in(0x58165D, 16);
        // The service object, its library client with a ready connection
        // and the record service's context over a fresh channel.
        service = f.bump(160);
        client = f.bump(52);
        const u32 ready_vtable = f.bump(24);
        f.put32(ready_vtable + 12, kSlotOne);
        f.put32(ready_vtable + 16, kSlotBare);
        const u32 connection = f.bump(16);
        f.put32(connection, ready_vtable);
        f.stand_in(kSlotBare, 0, [](TranslatedFixture&, const PcRaceCall&) { return 2u; });
        f.put32(client + 44, connection);
        f.put32(service + 140, client);
        channel = new_channel();
        context = f.bump(8);
        f.put32(context, channel);
        f.put32(service + 152, context);
        f.put32(kServiceWord, service);
        f.put32(kRequest + 20, 9);
    }
    u32 new_channel() {
        const u32 vtable = f.bump(16);
        f.put32(vtable + 8, kSlotDeliver);
        const u32 sender = f.bump(16);
        f.put32(sender, vtable);
        const u32 ch = f.bump(128);
        f.put32(ch + 124, sender);
        return ch;
    }
    // A finished request handle whose reply reads as status, kind, value.
    u32 reply(u32 status, u32 kind, u32 value) {
        const u32 s = stream(0, 1);
        f.put32(s + 4, 1);
        for (auto [tag, v, n] : {std::tuple<u32, u32, u32>{8, status, 32}, {3, kind, 8}, {8, value, 32}}) {
            f.run(0x523CD0, s, {tag});
            write_bits(s, v, n);
        }
        f.put32(s + 28, 1);
        const u32 h = f.bump(8);
        f.put32(h, 2);
        f.put32(h + 4, s);
        return h;
    }
    // A reply that does not read: its result code is what the context keeps.
    u32 unread(u32 code) {
        f.put32(context + 4, code);
        const u32 s = stream(0, 1);
        f.put32(s + 4, 1);
        f.put32(s + 28, 1);
        const u32 h = f.bump(8);
        f.put32(h, 2);
        f.put32(h + 4, s);
        return h;
    }
    std::vector<u32> event(u32 o) { return {f.u32(o + 4), f.u32(o + 8), f.u32(o + 12)}; }
    // The word the test's page read puts at `at` of entry i (values 2 to 6
    // at +116 to +132, the attachment id's high word at +140, the id's at
    // +156).
    static u32 entry_word(u32 at, u32 i) { return 0x10000 * at + i; }
    // Entry i of a page copied into `slot`: first, the name up to fifteen
    // bytes and its end, value 1 to 6, the running position, the id, and
    // on a board with attachments the attachment id.
    static void slot_writes(test_support::GuestWrites& w, u32 slot, const Entry& e, u32 i, u32 position, bool attached) {
        w.u32(slot, e.first).u32(slot + 20, e.value1).u32(slot + 44, position).u32(slot + 56, e.id_low);
        w.u32(slot + 32, entry_word(116, i)).u32(slot + 36, entry_word(120, i)).u32(slot + 24, entry_word(124, i));
        w.u32(slot + 28, entry_word(128, i)).u32(slot + 40, entry_word(132, i)).u32(slot + 60, entry_word(156, i));
        w.text(slot + 4, e.name.substr(0, 15));
        if (attached) w.u32(slot + 48, e.attachment).u32(slot + 52, entry_word(140, i));
    }
    // A finished handle's release as the completion leaves it: the word
    // that kept it emptied, the handle free with no reply, its reply stream
    // deleted by the test's deleter, after a read to its end or one that ran
    // out (its read-failed flag).
    void released(test_support::GuestWrites& w, u32 word, bool read = false) const {
        const u32 h = f.u32(word), s = f.u32(h + 4);
        w.u32(word, 0).u32(h, 0).u32(h + 4, 0).u32(s + 4, 0xDDDD);
        if (read)
            w.u32(s + 28, f.u32(s + 24));  // read to its bit length
        else
            w.u8(s + 32, 1);
    }
    // Patterns in the words a record's submission and the record manager's
    // reset write: the request's parameters, counters and flag bytes and
    // its event record's last two words, the attachment's counter and
    // event record, the manager's counts, the first fifteen queue entries
    // and the first sixteen slots whole (so a write past a slot's two
    // fields, or past the fifteenth, shows). No handle or entry is held.
    void fill_submission_words() {
        for (const u32 o : {8u, 12u, 56u, 60u, 872u, 876u, 880u, 884u, 888u, 892u, 896u, 900u, 904u, 908u, 912u})
            f.put32(kRequest + o, 0xA5A5A5A5);
        f.put32(kRequest + 868, 0xA5A5A5A5);
        for (const u32 o : {916u, 917u}) f.put8(kRequest + o, 0xA5);
        for (const u32 o : {24u, 28u, 32u, 36u, 40u, 44u, 48u}) f.put32(kRequest + o, 0);
        for (const u32 o : {8u, 12u, 56u}) f.put32(kAttachment + o, 0xA5A5A5A5);
        f.put32(kAttachment + 32, 0);
        f.put32(kManager + 81180, 7);
        for (const u32 o : {81184u, 81188u, 121632u}) f.put32(kManager + o, 0xA5A5A5A5);
        f.put8(kManager + 81204, 0xA5);
        for (u32 k = 0; k < 15; ++k) {
            const u32 e = kManager + 121332 + 20 * k, slot = kManager + 64 * k;
            f.put32(e, 0xA5A5A5A5);
            f.put32(e + 4, 0xA5A5A5A5);
            f.put8(e + 8, 0);
            f.write(slot, std::vector<std::uint8_t>(64, 0xA5));
        }
        f.write(kManager + 64 * 15, std::vector<std::uint8_t>(64, 0xA5));
    }
    // The record manager's reset over fill_submission_words' patterns: the
    // request's flag bytes and counters cleared and its event record's last
    // words reset (its state 9, status word 0 and attachment flag 0 are
    // the callers'), the slot count `slot_count` kept as the previous one
    // and the counts cleared, each of the first fifteen queue entries
    // emptied and done and each of those slots' value 1 at -1 and
    // attachment id 0.
    void reset_writes(test_support::GuestWrites& w, u32 slot_count) const {
        for (const u32 o : {916u, 917u}) w.u8(kRequest + o, 0);
        w.u32(kRequest + 908, 0).u32(kRequest + 912, 0);
        w.u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
        w.u32(kManager + 81184, slot_count).u32(kManager + 81180, 0).u32(kManager + 81188, 0).u32(kManager + 121632, 0);
        w.u8(kManager + 81204, 0);
        for (u32 k = 0; k < 15; ++k) {
            const u32 e = kManager + 121332 + 20 * k, slot = kManager + 64 * k;
            w.u32(e, 0).u32(e + 4, 0).u8(e + 8, 1);
            w.u32(slot + 20, 0xFFFFFFFF).u32(slot + 48, 0).u32(slot + 52, 0);
        }
    }
    void queue(u32 k, u32 board, u32 kind, u32 position, u32 count) {
        const u32 e = kManager + 121332 + 20 * k;
        f.put32(e, board);
        f.put32(e + 4, kind);
        f.put8(e + 8, 0);
        f.put32(e + 12, position);
        f.put32(e + 16, count);
    }
};

// The start steps: each state's builder and handle word; the submitted
// entry carries the attachment id only on boards 33 to 116; a second
// submission deletes the first entry; state 3 sends a negative start
// widened; state 4 sends the request's own list.
TEST_F(RecordRequestsTest, StartSteps) {
    f.put32(0x98AAB8, 0xAA);
    f.put32(0x98AABC, 0xBB);
    struct Case {
        const char* name;
        u32 state, board, routine, field, operation;
        bool attached;
    };
    const Case cases[] = {
        {"state 7, board 32", 7, 32, 0x436270, 24, 1, false},   {"state 7, board 33", 7, 33, 0x436270, 24, 1, true},
        {"state 7, board 116", 7, 116, 0x436270, 24, 1, true},  {"state 7, board 117", 7, 117, 0x436270, 24, 1, false},
        {"state 8", 8, 5, 0x436460, 32, 2, false},              {"state 2", 2, 5, 0x436880, 36, 3, false},
        {"state 4", 4, 5, 0x436880, 36, 4, false},              {"state 1", 1, 5, 0x436510, 40, 5, false},
        {"state 3", 3, 5, 0x436510, 40, 5, false},              {"state 6", 6, 5, 0x436C90, 44, 6, false},
    };
    f.put32(kRequest + 904, 321);
    f.put32(kRequest + 872, static_cast<u32>(-5));
    f.put32(kRequest + 876, 7);
    f.put32(kRequest + 56, 0x1234);
    f.put32(kRequest + 64, 0x5151);
    f.put32(kRequest + 72, 0x5252);
    f.put32(kRequest + 864, 2);
    f.put32(0x7C23FC, 0x99);
    f.put8(kManager + 81206, 1);
    u32 previous_entry = 0;
    for (const Case& c : cases) {
        sent.clear();
        payloads.clear();
        deleted.clear();
        f.put32(kRequest + 20, c.state);
        f.put32(kRequest + 868, c.board);
        f.put32(kRequest + c.field, 0);
        f.registers.esi = c.routine == 0x436270 ? 0 : kRequest;
        f.registers.edi = c.routine == 0x436270 ? kRequest : 0;
        channel = new_channel();
        f.put32(context, channel);
        // Outside the blocks the call takes (its message's streams and
        // objects, and state 7's entry, whose fields the row reads below):
        // the handle word, the channel's first handle sent (status 1, its
        // sequence byte on to 1), state 7's entry word at the first block
        // taken and the entry before it deleted by the test's deleter.
        const u32 taken = f.heap_next, before = f.u32(kRequest + 48);
        test_support::GuestWrites want;
        want.u32(kRequest + c.field, channel + 4).u32(channel + 4, 1).u8(channel + 12, 1);
        if (c.state == 7) {
            want.u32(kRequest + 48, taken);
            if (before != 0) want.u32(before + 4, 0xDDDD);
        }
        const auto diff = test_support::GuestDiff::writable_but(f.memory, taken, f.heap_end - taken);
        EXPECT_EQ(f.run(c.routine, 0, {}).removed, 0u) << c.name;
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(f.u32(kRequest + c.field), channel + 4) << c.name << ": the handle kept";
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0].service, 4u) << c.name;
        EXPECT_EQ(sent[0].operation, c.operation) << c.name;
        EXPECT_EQ(f.u32(kRequest + 20), c.state) << c.name << ": a start changes no state";
        if (c.state == 7) {
            const u32 entry = f.u32(kRequest + 48);
            EXPECT_EQ(payloads, std::vector<u32>{entry}) << c.name;
            EXPECT_EQ(f.u32(entry + 112), 321u);
            EXPECT_EQ(f.u32(entry + 16), 321u) << "keyed by its value 1";
            EXPECT_EQ(f.u32(entry + 136), c.attached ? 0xAAu : 0u) << c.name;
            EXPECT_EQ(f.u32(entry + 140), c.attached ? 0xBBu : 0u) << c.name;
            EXPECT_EQ(f.u8(entry + 144), c.attached ? 1 : 0) << c.name;
            if (previous_entry != 0) { EXPECT_EQ(deleted, std::vector<u32>{previous_entry}) << c.name; }
            previous_entry = entry;
        }
        if (c.state == 3) { EXPECT_NE(sent[0].rest.find(bits_le(static_cast<std::uint64_t>(-5), 64)), std::string::npos); }
        if (c.state == 4) {
            const std::size_t first = sent[0].rest.find(bits_le(0x5151, 64));
            ASSERT_NE(first, std::string::npos) << "the list inside the request";
            EXPECT_NE(sent[0].rest.find(bits_le(0x5252, 64), first + 64), std::string::npos);
        }
        if (c.state == 6) { EXPECT_EQ(query, (std::vector<std::vector<u32>>{{5, 7, 0x99, 0x1234, 0, 1}})); }
    }
    // No memory for the entry: nothing submitted, the handle stays 0.
    f.drop_stand_in(kNetAlloc);
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    sent.clear();
    f.put32(kRequest + 20, 7);
    f.put32(kRequest + 24, 0);
    f.registers.edi = kRequest;
    // The last case's entry is destroyed first (the test deleter marks its
    // count word); then only the entry word is emptied.
    const u32 old_entry = f.u32(kRequest + 48);
    ASSERT_NE(old_entry, 0u);
    deleted.clear();
    const auto refused = test_support::GuestDiff::writable(f.memory);
    f.run(0x436270, 0, {});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(deleted, std::vector<u32>{old_entry});
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites().u32(kRequest + 48, 0).u32(old_entry + 4, 0xDDDD)))
        << "the handle stays 0";
}

// The completions with a page: the copy into the slots from the slot count
// on, the counters, and what follows by the flags; pages beyond what they
// hold are cut.
TEST_F(RecordRequestsTest, PageCompletions) {
    struct Case {
        const char* name;
        u32 routine, field;
        std::vector<Entry> entries;
        u32 board, slot_count;
        std::uint8_t compare, attach;
        i32 counter;
        u32 slots_after, state_after;
        std::vector<u32> event_after;
    };
    const std::string long_name(40, 'n');
    const std::vector<Entry> two = {{1, 10, "alpha", 0x71, 5}, {2, 20, "beta", 0x72, 6}};
    const Case cases[] = {
        {"read page of two", 0x4368D0, 36, two, 5, 0, 0, 0, 0, 2, 9, {0, 0, 0xFFFFFFFF}},
        {"second page after three", 0x4368D0, 36, two, 5, 3, 0, 0, 0, 5, 9, {0, 0, 0xFFFFFFFF}},
        {"empty page", 0x4368D0, 36, {}, 5, 4, 0, 0, 0, 4, 9, {0, 0, 0xFFFFFFFF}},
        {"range page", 0x436560, 40, two, 5, 0, 1, 0, 0, 2, 9, {0, 0, 0xFFFFFFFF}},
        {"query page", 0x436D40, 44, two, 5, 0, 1, 1, 0, 2, 9, {1, 0, 0xFFFFFFFF}},
        {"seventeen entries and a long name", 0x4368D0, 36,
         std::vector<Entry>(17, Entry{3, 30, long_name, 0x73, 7}), 5, 0, 0, 0, 0, 16, 9, {0, 0, 0xFFFFFFFF}},
        {"no room left", 0x4368D0, 36, two, 5, 1268, 0, 0, 0, 1268, 9, {0, 0, 0xFFFFFFFF}},
        {"one slot left", 0x4368D0, 36, two, 5, 1267, 0, 0, 0, 1268, 9, {0, 0, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        page = c.entries;
        f.put32(kManager + 81180, c.slot_count);
        f.put32(kManager + 81188, 100);
        f.put8(kManager + 81204, c.compare);
        f.put32(kManager + 121632, 0);
        f.put32(kRequest + 4, 1);
        f.put32(kRequest + 868, c.board);
        f.put8(kRequest + 918, c.attach);
        f.put32(kRequest + 20, 2);
        f.put32(kRequest + c.field, reply(0, 1, static_cast<u32>(c.entries.size())));
        f.put8(kManager + 64 * 1268, 0x5A);  // the byte past the slots
        // The slots from the count on (and the one before it) hold a
        // pattern, but for an attachment flag slot 0's id, which the
        // completion reads (no id: the upload); the kept reply word, the
        // event's last words (but the query's) and the attachment's words a
        // pattern too.
        const u32 b = c.slot_count;
        for (u32 k = b == 0 ? 0 : b - 1; k < std::min<u32>(b + 18, 1268); ++k)
            f.write(kManager + 64 * k, std::vector<std::uint8_t>(64, 0xA5));
        if (c.attach != 0) {
            f.put32(kManager + 48, 0);
            f.put32(kManager + 52, 0);
        }
        f.put32(kManager + 81216, 0xA5A5A5A5);
        const bool query = c.routine == 0x436D40;  // whose event stays as it was, {1, 0, -1}
        f.put32(kRequest + 8, query ? 0 : 0xA5A5A5A5);
        f.put32(kRequest + 12, query ? 0xFFFFFFFF : 0xA5A5A5A5);
        for (const u32 o : {4u, 8u, 12u, 52u, 56u}) f.put32(kAttachment + o, 0xA5A5A5A5);
        f.put32(kAttachment + 32, 0);
        // Each entry that fits (sixteen a page, none past the last slot)
        // copied into its slot: first, the name up to fifteen bytes and its
        // end, value 1 to 6, the running position, the id (board 5 keeps the
        // slot's attachment id); the reply's word, the counts, the request
        // idle with its handle released (its reply read to the end). Then a
        // read or range page with the flag clear finds no queued operation
        // and clears the event; with the attachment flag the flag and the
        // event are cleared and the upload starts (phase 0, its counter 0,
        // its event status 1); the query goes no further.
        const u32 copied = std::min<u32>({static_cast<u32>(c.entries.size()), 16, 1268 - b});
        test_support::GuestWrites want;
        for (u32 i = 0; i < copied; ++i) slot_writes(want, kManager + 64 * (b + i), c.entries[i], i, 100 + i, false);
        want.u32(kManager + 81216, 0x77);
        if (copied != 0) want.u32(kManager + 81180, b + copied).u32(kManager + 81188, 100 + copied);
        want.u32(kRequest + 20, 9);
        released(want, kRequest + c.field, true);
        if (!query) {
            ASSERT_TRUE(c.attach != 0 || c.compare == 0 || c.routine == 0x436560) << "a compare after the page";
            want.u32(kRequest + 4, 0).u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
            if (c.attach != 0) {
                want.u8(kRequest + 918, 0);
                want.u32(kAttachment + 52, 0).u32(kAttachment + 56, 0);
                want.u32(kAttachment + 4, 1).u32(kAttachment + 8, 0).u32(kAttachment + 12, 0xFFFFFFFF);
            }
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(c.routine, 0, {kRequest}).removed, 4u) << c.name;
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(f.u32(kManager + 81180), c.slots_after) << c.name;
        EXPECT_EQ(f.u32(kManager + 81188), 100 + c.slots_after - c.slot_count) << c.name;
        if (!c.entries.empty()) { EXPECT_EQ(f.u32(kManager + 81216), 0x77u) << c.name; }
        EXPECT_EQ(f.u32(kRequest + 20), c.state_after) << c.name;
        EXPECT_EQ(f.u32(kRequest + c.field), 0u) << c.name;
        EXPECT_EQ(event(kRequest), c.event_after) << c.name;
        EXPECT_EQ(f.u32(kManager + 81180), c.slots_after) << c.name;
        if (!c.entries.empty() && c.slot_count < 1268) {
            const u32 s = kManager + 64 * c.slot_count;
            EXPECT_EQ(f.u32(s), c.entries[0].first) << c.name;
            EXPECT_EQ(f.u32(s + 20), c.entries[0].value1) << c.name;
            EXPECT_EQ(f.u32(s + 44), 100u) << c.name << ": the running position";
            EXPECT_EQ(f.u32(s + 56), c.entries[0].id_low) << c.name;
            const std::string want = c.entries[0].name.substr(0, 15);
            for (u32 i = 0; i <= want.size(); ++i)
                EXPECT_EQ(f.u8(s + 4 + i), i < want.size() ? want[i] : 0) << c.name << " " << i;
        }
        EXPECT_EQ(f.u8(kManager + 64 * 1268), 0x5A) << c.name << ": nothing past the slots";
    }
    // The attachment flag: slot 0 with no attachment id starts the upload
    // (phase 0), with one the fetch (phase 2).
    // Either word of the id names one.
    for (const auto& [low, high] : std::vector<std::pair<u32, u32>>{{0, 0}, {9, 0}, {0, 9}}) {
        page = two;
        f.put32(kManager + 81180, 0);
        f.put32(kManager + 48, low);
        f.put32(kManager + 52, high);
        f.put8(kRequest + 918, 1);
        f.put32(kAttachment + 52, 7);
        f.put32(kRequest + 36, reply(0, 1, 2));
        f.put32(kRequest + 20, 2);
        for (const u32 o : {4u, 8u, 12u}) f.put32(kRequest + o, 0xA5A5A5A5);
        for (const u32 o : {4u, 8u, 12u, 24u, 28u, 56u}) f.put32(kAttachment + o, 0xA5A5A5A5);
        for (const u32 o : {32u, 40u}) f.put32(kAttachment + o, 0);
        f.put32(kManager + 81216, 0xA5A5A5A5);
        for (const u32 k : {0u, 1u}) f.write(kManager + 64 * k, std::vector<std::uint8_t>(64, 0xA5));
        f.put32(kManager + 48, low);
        f.put32(kManager + 52, high);
        // The two entries in slots 0 and 1 (board 5 keeps slot 0's
        // attachment id), the counts, the request idle with its handle
        // released, the flag and the event cleared; then the attachment's
        // phase with its counter 0 and its event at status 1, phase 2 with
        // slot 0's id.
        const u32 position = f.u32(kManager + 81188);
        test_support::GuestWrites want;
        for (u32 i = 0; i < 2; ++i) slot_writes(want, kManager + 64 * i, two[i], i, position + i, false);
        want.u32(kManager + 81216, 0x77).u32(kManager + 81180, 2).u32(kManager + 81188, position + 2);
        released(want, kRequest + 36, true);
        want.u32(kRequest + 20, 9).u8(kRequest + 918, 0);
        want.u32(kRequest + 4, 0).u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
        const bool fetch = low != 0 || high != 0;
        want.u32(kAttachment + 52, fetch ? 2 : 0).u32(kAttachment + 56, 0);
        want.u32(kAttachment + 4, 1).u32(kAttachment + 8, 0).u32(kAttachment + 12, 0xFFFFFFFF);
        if (fetch) want.u32(kAttachment + 24, low).u32(kAttachment + 28, high);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4368D0, 0, {kRequest});
        EXPECT_TRUE(diff.wrote(want)) << low << " " << high;
        EXPECT_EQ(f.u32(kAttachment + 52), low == 0 && high == 0 ? 0u : 2u) << low << " " << high;
        EXPECT_EQ(f.u8(kRequest + 918), 0) << low << " " << high;
    }
}

// The compare flag after a page: slot 0's value 1 against the result
// counter, signed, on a board with attachments; 0x493FC0 on other boards.
TEST_F(RecordRequestsTest, PageComparison) {
    struct Case {
        i32 value1, counter;
        u32 board;
        std::uint8_t compared;
        u32 state;  // the record request's state after (7 when handed on)
    };
    const Case cases[] = {
        {-5, 0, 40, 1, 9}, {5, -1, 40, 0, 9}, {5, 5, 40, 0, 9}, {5, 6, 5, 0xEE, 7}, {5, 5, 5, 0xEE, 9},
    };
    for (const Case& c : cases) {
        page = {{1, static_cast<u32>(c.value1), "x", 1, 0}};
        f.put32(kManager + 81180, 0);
        f.put8(kManager + 81204, 1);
        f.put8(kManager + 81205, 0xEE);
        f.put32(kManager + 81220, static_cast<u32>(c.counter));
        f.put32(kRequest + 868, c.board);
        f.put8(kRequest + 918, 0);
        f.put32(kRequest + 36, reply(0, 1, 1));
        // Patterns in the first two slots, the reply word, the request's
        // event and the record words a hand-on writes; the result block
        // names board 6 and words of its own.
        for (const u32 k : {0u, 1u}) f.write(kManager + 64 * k, std::vector<std::uint8_t>(64, 0xA5));
        f.put32(kManager + 81216, 0xA5A5A5A5);
        for (const u32 o : {4u, 8u, 12u, 880u, 884u, 888u, 892u, 896u, 900u, 904u, 908u}) f.put32(kRequest + o, 0xA5A5A5A5);
        f.put8(kRequest + 916, 0xA5);
        f.put32(kRequest + 20, 2);
        f.put32(kManager + 121636, 6);
        for (u32 i = 1; i < 7; ++i) f.put32(kManager + 121636 + 4 * i, 0x40 + i);
        // The entry in slot 0 (board 40 with its attachment id), the counts,
        // the request idle with its handle released, the compare flag
        // cleared with the event; then board 40's compared flag, or a
        // waiting record handed on (board 6: state 7, the event at status
        // 1).
        const u32 position = f.u32(kManager + 81188);
        test_support::GuestWrites want;
        slot_writes(want, kManager, page[0], 0, position, c.board == 40);
        want.u32(kManager + 81216, 0x77).u32(kManager + 81180, 1).u32(kManager + 81188, position + 1);
        released(want, kRequest + 36, true);
        want.u32(kRequest + 20, 9).u8(kManager + 81204, 0);
        want.u32(kRequest + 4, c.state == 7 ? 1 : 0).u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
        if (c.board == 40) want.u8(kManager + 81205, c.compared);
        if (c.state == 7) {
            for (u32 i = 1; i < 7; ++i) want.u32(kRequest + 876 + 4 * i, 0x40 + i);
            want.u32(kRequest + 904, static_cast<u32>(c.counter)).u32(kRequest + 868, 6).u8(kRequest + 916, 0);
            want.u32(kRequest + 20, 7).u32(kRequest + 908, 0);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4368D0, 0, {kRequest});
        EXPECT_TRUE(diff.wrote(want)) << c.value1 << " " << c.counter << " " << c.board;
        EXPECT_EQ(f.u8(kManager + 81205), c.compared) << c.value1 << " " << c.counter << " " << c.board;
        EXPECT_EQ(f.u8(kManager + 81204), 0);
        EXPECT_EQ(f.u32(kRequest + 20), c.state) << c.value1 << " " << c.counter << " " << c.board;
    }
    // A read that finds no record compares as less whatever slot 0 holds.
    f.put32(kManager + 20, 5);
    f.put32(kManager + 81220, 5);
    f.put8(kManager + 81204, 1);
    f.put8(kManager + 81205, 0xEE);
    f.put32(kRequest + 868, 40);
    f.put32(kRequest + 36, unread(404));
    f.put32(kRequest + 20, 2);
    for (const u32 o : {4u, 8u, 12u}) f.put32(kRequest + o, 0xA5A5A5A5);
    // The failed page counted, the handle released, the request idle, the
    // compare flag cleared with the event, the compared flag 1; slot 0 as
    // it was.
    test_support::GuestWrites less;
    less.u32(kManager + 81188, f.u32(kManager + 81188) + 1);
    released(less, kRequest + 36);
    less.u32(kRequest + 20, 9).u8(kManager + 81204, 0).u8(kManager + 81205, 1);
    less.u32(kRequest + 4, 0).u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4368D0, 0, {kRequest});
    EXPECT_TRUE(diff.wrote(less));
    EXPECT_EQ(f.u8(kManager + 81205), 1);
    EXPECT_EQ(f.u8(kManager + 81204), 0);
    EXPECT_EQ(f.u32(kManager + 20), 5u);
}

// Failed replies: codes taken as no record, others posted as failures
// (code 46), the query's only counted.
TEST_F(RecordRequestsTest, FailedReplies) {
    struct Case {
        const char* name;
        u32 routine, field, code;
        std::vector<u32> event_after;
    };
    const Case cases[] = {
        {"read, 404", 0x4368D0, 36, 404, {0, 0, 0xFFFFFFFF}},
        {"read, -404", 0x4368D0, 36, static_cast<u32>(-404), {0, 0, 0xFFFFFFFF}},
        {"read, 0", 0x4368D0, 36, 0, {0, 0, 0xFFFFFFFF}},
        {"read, 500", 0x4368D0, 36, 500, {2, 46, 0xFFFFFFFF}},
        {"range, 0", 0x436560, 40, 0, {2, 46, 0xFFFFFFFF}},
        {"range, 404", 0x436560, 40, 404, {0, 0, 0xFFFFFFFF}},
        {"query, 500", 0x436D40, 44, 500, {1, 0, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        f.put32(kManager + 81188, 10);
        f.put32(kManager + 121632, 0);
        f.put8(kManager + 81204, 0);
        f.put8(kRequest + 918, 0);
        f.put32(kRequest + 4, 1);
        f.put32(kRequest + 8, 0);
        f.put32(kRequest + 20, 2);
        f.put32(kRequest + c.field, unread(c.code));
        // A read or range failure posts its event over a pattern in the
        // event's last words; the query's is only counted, its event as it
        // was ({1, 0, -1}).
        const bool posts = c.routine != 0x436D40;
        f.put32(kRequest + 8, posts ? 0xA5A5A5A5 : 0);
        f.put32(kRequest + 12, posts ? 0xA5A5A5A5 : 0xFFFFFFFF);
        test_support::GuestWrites want;
        want.u32(kManager + 81188, 11).u32(kRequest + 20, 9);
        if (posts) {
            if (c.event_after[0] != 1) want.u32(kRequest + 4, c.event_after[0]);
            want.u32(kRequest + 8, c.event_after[1]).u32(kRequest + 12, c.event_after[2]);
        }
        released(want, kRequest + c.field);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(c.routine, 0, {kRequest});
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(f.u32(kManager + 81188), 11u) << c.name << ": a failed page counts 1";
        EXPECT_EQ(f.u32(kRequest + 20), 9u) << c.name;
        EXPECT_EQ(event(kRequest), c.event_after) << c.name;
    }
    // The handle words without a page: a handle still running is left alone.
    const u32 running = unread(0);
    f.put32(running, 1);
    f.put32(kRequest + 24, running);
    f.put32(kRequest + 20, 7);
    f.registers.esi = kRequest;
    const auto left = test_support::GuestDiff::writable(f.memory);
    f.run(0x4363B0, 0, {});
    EXPECT_TRUE(left.wrote(test_support::GuestWrites())) << "a running handle: nothing";
    EXPECT_EQ(f.u32(kRequest + 24), running);
    // Submission and board-only endings, with and without the lobby flag.
    struct End {
        u32 routine, field, code;
        std::uint8_t lobby;
        std::vector<u32> event_after;
        u32 lobby_state;
    };
    const End ends[] = {
        {0x4363B0, 24, 500, 0, {2, 46, 0xFFFFFFFF}, 3}, {0x4363B0, 24, 500, 1, {0, 0, 0xFFFFFFFF}, 0},
        {0x436490, 32, 500, 1, {2, 46, 0xFFFFFFFF}, 3},
    };
    for (const End& e : ends) {
        f.put32(0x7D68D8, 3);
        f.put8(kRequest + 916, e.lobby);
        f.put32(kRequest + 4, 1);
        f.put32(kRequest + 20, 7);
        f.put32(kRequest + e.field, unread(e.code));
        f.registers.esi = kRequest;
        // The request idle, its event posted (over a pattern) or cleared,
        // the lobby state 0 when the flag holds it, the handle released.
        f.put32(kRequest + 8, 0xA5A5A5A5);
        f.put32(kRequest + 12, 0xA5A5A5A5);
        test_support::GuestWrites want;
        want.u32(kRequest + 20, 9);
        if (e.event_after[0] != 1) want.u32(kRequest + 4, e.event_after[0]);
        want.u32(kRequest + 8, e.event_after[1]).u32(kRequest + 12, e.event_after[2]);
        if (e.lobby_state != 3) want.u32(0x7D68D8, e.lobby_state);
        released(want, kRequest + e.field);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(e.routine, 0, {});
        EXPECT_TRUE(diff.wrote(want)) << std::hex << e.routine << " " << int{e.lobby};
        EXPECT_EQ(event(kRequest), e.event_after) << std::hex << e.routine << " " << int{e.lobby};
        EXPECT_EQ(f.u32(0x7D68D8), e.lobby_state) << std::hex << e.routine;
        EXPECT_EQ(f.u32(kRequest + 20), 9u);
        EXPECT_EQ(f.u32(kRequest + e.field), 0u);
    }
}

// The tick: idle does nothing; the counter runs even with no service
// object; the time-out comes on the update that finds 1,201, after the
// steps; the record service's context is made once.
TEST_F(RecordRequestsTest, TickAndTimeOuts) {
    f.put32(kRequest + 908, 5);
    const auto idle = test_support::GuestDiff::writable(f.memory);
    f.run(0x436090, kRequest, {});
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites())) << "idle";
    EXPECT_EQ(f.u32(kRequest + 908), 5u) << "idle";
    struct Case {
        const char* name;
        u32 state;
        std::uint8_t lobby;
        bool service;
        u32 counter_after, state_after;
        std::vector<u32> event_after;
    };
    const Case cases[] = {
        {"state 7 times out", 7, 0, false, 1202, 9, {2, 46, 0xFFFFFFFF}},
        {"state 7, lobby flag", 7, 1, false, 1202, 9, {0, 0, 0xFFFFFFFF}},
        {"state 3 times out", 3, 0, false, 1, 9, {0, 0, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill_submission_words();
        f.put32(kServiceWord, c.service ? service : 0);
        f.put32(kRequest + 20, c.state);
        f.put8(kRequest + 916, c.state == 7 ? c.lobby : 0xA5);  // the lobby flag only state 7's time-out reads
        f.put32(kRequest + 4, 1);
        f.put32(kRequest + 908, 1199);
        f.put32(0x7D68D8, 3);
        f.run(0x436090, kRequest, {});
        f.run(0x436090, kRequest, {});
        EXPECT_EQ(f.u32(kRequest + 20), c.state) << c.name << ": 1,200 is not past the limit";
        // The time-out, then the count: state 7's posts its failure, or
        // with the lobby flag clears the event and the lobby state; any
        // other state's resets the record manager and the request.
        test_support::GuestWrites want;
        want.u32(kRequest + 20, 9);
        if (c.state == 7) {
            if (c.event_after[0] != 1) want.u32(kRequest + 4, c.event_after[0]);
            want.u32(kRequest + 8, c.event_after[1]).u32(kRequest + 12, c.event_after[2]);
            if (c.lobby != 0) want.u32(0x7D68D8, 0);
        } else {
            reset_writes(want, 7);
            want.u32(kRequest + 4, 0);
        }
        want.u32(kRequest + 908, c.counter_after);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x436090, kRequest, {});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(f.u32(kRequest + 908), c.counter_after) << c.name;
        EXPECT_EQ(f.u32(kRequest + 20), c.state_after) << c.name;
        EXPECT_EQ(event(kRequest), c.event_after) << c.name;
        if (c.lobby != 0) { EXPECT_EQ(f.u32(0x7D68D8), 0u); }
    }
    // A completion in the same update as the time-out: the request is idle
    // when the time-out runs, which then resets the record manager.
    fill_submission_words();
    f.put32(kServiceWord, service);
    f.put32(kManager + 81180, 4);
    f.put32(kRequest + 20, 2);
    f.put32(kRequest + 4, 1);
    f.put32(kRequest + 868, 40);
    f.put8(kManager + 81205, 0xA5);
    f.put32(kRequest + 36, unread(404));
    f.put32(kRequest + 908, 1201);
    // The completion: the failed read released, no record on board 40 with
    // the compare flag set (cleared, the compared flag 1); then the reset;
    // the count 1.
    test_support::GuestWrites both;
    released(both, kRequest + 36);
    both.u8(kManager + 81205, 1);
    reset_writes(both, 4);
    both.u32(kRequest + 20, 9).u32(kRequest + 4, 0).u32(kRequest + 908, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x436090, kRequest, {});
    EXPECT_TRUE(diff.wrote(both));
    EXPECT_EQ(f.u32(kRequest + 908), 1u);
    EXPECT_EQ(f.u32(kManager + 81184), 4u) << "the record manager reset";
    // The record service's context: made from the client's channel, kept,
    // and answered again.
    f.put32(service + 152, 0);
    f.put32(client + 24, 0);
    f.put32(client + 4, 0xC4);
    fill_block_to_come(f.heap_next, 8);
    const auto making = test_support::GuestDiff::writable(f.memory);
    const u32 made = f.run(0x526740, client, {}).eax;
    ASSERT_NE(made, 0u);
    // The new block (the answer) holds the client's word and 0; the client
    // keeps it.
    EXPECT_TRUE(making.wrote(test_support::GuestWrites().u32(made, 0xC4).u32(made + 4, 0).u32(client + 24, made)));
    EXPECT_EQ(f.u32(made), 0xC4u);
    EXPECT_EQ(f.u32(made + 4), 0u);
    EXPECT_EQ(f.u32(client + 24), made);
    const auto kept = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x526740, client, {}).eax, made);
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites())) << "kept";
    f.put32(client + 44, 0);
    logs.clear();
    const auto refused = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x526740, client, {}).eax, 0u);
    EXPECT_TRUE(refused.wrote(test_support::GuestWrites())) << "no connection: the log alone";
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[2], 211u);
}

// Each state's start runs from the tick only while its handle word is free;
// state 5 starts nothing.
TEST_F(RecordRequestsTest, TickStartsAStatesRequestOnlyWithItsHandleFree) {
    f.put32(kRequest + 904, 321);
    f.put32(kRequest + 868, 5);
    f.put32(kRequest + 864, 2);
    struct Case {
        u32 state, field, operation;  // operation 0: no start
    };
    const Case cases[] = {{7, 24, 1}, {8, 32, 2}, {2, 36, 3}, {4, 36, 4}, {1, 40, 5}, {3, 40, 5}, {6, 44, 6}, {5, 0, 0}};
    for (const Case& c : cases) {
        for (const bool busy : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "state " << c.state << (busy ? ", handle busy" : ""));
            for (const u32 o : {24u, 32u, 36u, 40u, 44u}) f.put32(kRequest + o, 0);
            const u32 running = unread(0);
            f.put32(running, 1);
            if (busy && c.field != 0) f.put32(kRequest + c.field, running);
            f.put32(kRequest + 20, c.state);
            f.put32(kRequest + 908, 0);
            channel = new_channel();
            f.put32(context, channel);
            sent.clear();
            // Outside the blocks the start takes: the counter, and a start's
            // handle word, the channel's first handle sent and state 7's
            // entry word (the entry before it deleted).
            const u32 taken = f.heap_next, before = f.u32(kRequest + 48);
            test_support::GuestWrites want;
            want.u32(kRequest + 908, 1);
            if (!busy && c.operation != 0) {
                want.u32(kRequest + c.field, channel + 4).u32(channel + 4, 1).u8(channel + 12, 1);
                if (c.state == 7) {
                    want.u32(kRequest + 48, taken);
                    if (before != 0) want.u32(before + 4, 0xDDDD);
                }
            }
            const auto diff = test_support::GuestDiff::writable_but(f.memory, taken, f.heap_end - taken);
            f.run(0x436090, kRequest, {});
            EXPECT_TRUE(diff.wrote(want));
            EXPECT_EQ(f.u32(kRequest + 20), c.state);
            if (c.operation == 0) {
                EXPECT_TRUE(sent.empty());
                continue;
            }
            if (busy) {
                EXPECT_TRUE(sent.empty());
                EXPECT_EQ(f.u32(kRequest + c.field), running);
            } else {
                EXPECT_EQ(sent.size(), 1u);
                if (!sent.empty()) { EXPECT_EQ(sent[0].operation, c.operation); }
                EXPECT_EQ(f.u32(kRequest + c.field), channel + 4);
            }
        }
    }
}

// The queued operations handed to the record request: the state and its
// parameters by kind, the page cursors, the list of ids in state 4.
TEST_F(RecordRequestsTest, QueuedOperations) {
    f.put32(0x98AB20, 0xE1);
    f.put32(0x98AB24, 0xE2);
    f.put32(0x98A5F0, 4);
    for (u32 m = 0; m < 6; ++m) f.put32(0x989340 + 48 * m, 0x100 + m);
    f.put32(kManager + 56, 0x51);  // slot 0's id
    struct Case {
        const char* name;
        u32 kind, position, count;
        u32 state, start, wanted, low;
        std::uint8_t direction;
    };
    const Case cases[] = {
        {"kind 0", 0, 9, 9, 3, 1, 1, 0, 0},        {"kind 1", 1, 4, 6, 3, 4, 6, 0, 0},
        {"kind 2", 2, 3, 2, 4, 3, 2, 0, 0},        {"kind 3", 3, 4, 6, 1, 0, 6, 0xE1, 0},
        {"kind 4, page 1", 4, 1, 5, 6, 0, 5, 0, 0}, {"kind 4, page 2", 4, 2, 5, 6, 0, 5, 0x62, 0},
        {"kind 4, page 1 again", 4, 1, 5, 6, 0, 5, 0, 0}, {"kind 4, page 3", 4, 3, 5, 6, 0, 5, 0x62, 0},
        {"kind 4, then page 2", 4, 2, 5, 6, 0, 5, 0x51, 1},
    };
    f.put32(kManager + 81184, 2);
    f.put32(kManager + 64 * 1 + 56, 0x62);  // the previous list's last slot
    for (const Case& c : cases) {
        f.put32(kManager + 121632, 1);
        queue(0, 40, c.kind, c.position, c.count);
        // The request's words hold a pattern, and so do the page position
        // (but for kind 4, which pages on from the case before) and the
        // word after it, the direction byte: each write shows.
        for (const u32 o : {20u, 56u, 60u, 64u, 68u, 72u, 76u, 864u, 868u, 872u, 876u, 908u})
            f.put32(kRequest + o, 0xA5A5A5A5);
        if (c.kind != 4) f.put32(kManager + 81192, 0xA5A5A5A5);
        f.put32(kManager + 81196, 0xA5A5A5A5);
        f.put8(kManager + 81206, 0xA5);
        // The entry marked done; the request set up in the case's state
        // for board 40 from its start, its cursor or own identifier (the
        // slots' ids have high words of 0), its count and its counter 0,
        // kind 2's list of the identifiers from its start; kind 4 keeps its
        // page and direction, the others clear the page words.
        test_support::GuestWrites want;
        want.u8(kManager + 121332 + 8, 1);
        want.u32(kRequest + 20, c.state).u32(kRequest + 868, 40).u32(kRequest + 56, c.low);
        want.u32(kRequest + 60, c.kind == 3 ? 0xE2 : 0).u32(kRequest + 872, c.start).u32(kRequest + 876, c.wanted);
        want.u32(kRequest + 908, 0);
        if (c.kind == 2) {
            want.u32(kRequest + 864, 2).u32(kRequest + 64, 0x102).u32(kRequest + 68, 0);
            want.u32(kRequest + 72, 0x103).u32(kRequest + 76, 0);
        }
        if (c.kind == 4)
            want.u32(kManager + 81192, c.position).u8(kManager + 81206, c.direction);
        else
            want.u32(kManager + 81192, 0).u32(kManager + 81196, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x493E50, kManager, {}).eax & 0xFF, 1u) << c.name;
        EXPECT_TRUE(diff.wrote(want)) << c.name;
        EXPECT_EQ(f.u32(kRequest + 20), c.state) << c.name;
        EXPECT_EQ(f.u32(kRequest + 868), 40u) << c.name;
        EXPECT_EQ(f.u32(kRequest + 872), c.start) << c.name;
        EXPECT_EQ(f.u32(kRequest + 56), c.low) << c.name;
        EXPECT_EQ(f.u32(kRequest + 908), 0u) << c.name;
        if (c.kind == 4) { EXPECT_EQ(f.u8(kManager + 81206), c.direction) << c.name; }
        if (c.kind == 2) {
            EXPECT_EQ(f.u32(kRequest + 864), 2u);
            EXPECT_EQ(f.u32(kRequest + 64), 0x102u);
            EXPECT_EQ(f.u32(kRequest + 72), 0x103u);
        }
    }
    EXPECT_EQ(f.run(0x493E50, kManager, {}).eax & 0xFF, 0u) << "nothing pending";
    // State 4 lists: position 1 puts the own identifier first; a position
    // below 1 skips the negative indices; never more than 100 ids.
    struct List {
        i32 start, wanted;
        std::vector<u32> ids;
        u32 wanted_after;
    };
    const List lists[] = {
        {1, 5, {0xE1, 0x100, 0x101, 0x102, 0x103}, 4},
        {3, 2, {0x102, 0x103}, 2},
        {-1, 4, {0x100, 0x101}, 4},
    };
    // The request's words and its list's room hold a pattern; the set-up
    // writes state 4 for the board from the start with no key, the count
    // wanted (one less for the own identifier) and the counter 0, and the
    // list: each id's two words (the own identifier's high word 0xE2, the
    // table's 0), then its length.
    const auto fill_list = [&] {
        for (const u32 o : {20u, 56u, 60u, 864u, 868u, 872u, 876u, 908u}) f.put32(kRequest + o, 0xA5A5A5A5);
        f.write(kRequest + 64, std::vector<std::uint8_t>(800, 0xA5));
    };
    const auto state4 = [&](u32 board, i32 start, u32 wanted_after, const std::vector<std::pair<u32, u32>>& ids) {
        test_support::GuestWrites w;
        w.u32(kRequest + 20, 4).u32(kRequest + 868, board).u32(kRequest + 56, 0).u32(kRequest + 60, 0);
        w.u32(kRequest + 872, static_cast<u32>(start)).u32(kRequest + 876, wanted_after).u32(kRequest + 908, 0);
        for (u32 j = 0; j < ids.size(); ++j) w.u32(kRequest + 64 + 8 * j, ids[j].first).u32(kRequest + 68 + 8 * j, ids[j].second);
        return w.u32(kRequest + 864, static_cast<u32>(ids.size()));
    };
    for (const List& l : lists) {
        fill_list();
        std::vector<std::pair<u32, u32>> ids;
        for (const u32 id : l.ids) ids.push_back({id, id == 0xE1 ? 0xE2u : 0u});
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x437110, kRequest, {4, 40, 0, 0, static_cast<u32>(l.start), static_cast<u32>(l.wanted)});
        EXPECT_TRUE(diff.wrote(state4(40, l.start, l.wanted_after, ids))) << l.start;
        std::vector<u32> got;
        for (u32 j = 0; j < f.u32(kRequest + 864); ++j) got.push_back(f.u32(kRequest + 64 + 8 * j));
        EXPECT_EQ(got, l.ids) << l.start;
        EXPECT_EQ(f.u32(kRequest + 876), l.wanted_after) << l.start;
    }
    f.put32(0x98A5F0, 300);
    fill_list();
    f.put32(kRequest + 864 + 4, 0x6868);  // the board id word after the list
    // The first hundred entries from index 1 (the table's words as they
    // stand), then no more.
    std::vector<std::pair<u32, u32>> hundred;
    for (u32 m = 1; m <= 100; ++m) hundred.push_back({f.u32(0x989340 + 48 * m), f.u32(0x989344 + 48 * m)});
    const auto capped = test_support::GuestDiff::writable(f.memory);
    f.run(0x437110, kRequest, {4, 41, 0, 0, 2u, 250u});
    EXPECT_TRUE(capped.wrote(state4(41, 2, 250, hundred)));
    EXPECT_EQ(f.u32(kRequest + 864), 100u);
    EXPECT_EQ(f.u32(kRequest + 868), 41u);
    // The record waiting to be submitted: handed on only when its value 1
    // beats slot 0's; after a reset (slot 0 at -1) any counter of 0 or more.
    struct Hand {
        i32 slot0, counter;
        bool handed;
    };
    for (const Hand& h : {Hand{5, 5, false}, Hand{-1, 0, true}, Hand{3, 4, true}}) {
        fill_submission_words();
        f.put32(kRequest + 20, 9);
        f.put32(kManager + 20, static_cast<u32>(h.slot0));
        f.put32(kManager + 81220, static_cast<u32>(h.counter));
        f.put32(kManager + 121636, 5);
        for (u32 i = 1; i < 7; ++i) f.put32(kManager + 121636 + 4 * i, 0x30 + i);
        f.put32(kRequest + 4, 0);
        // Handed on: the result block's words and the counter as the
        // record's, board 5 with flag 0: state 7, the counter 0, the event
        // reset to status 1. Kept: nothing.
        test_support::GuestWrites want;
        if (h.handed) {
            for (u32 i = 1; i < 7; ++i) want.u32(kRequest + 876 + 4 * i, 0x30 + i);
            want.u32(kRequest + 904, static_cast<u32>(h.counter)).u32(kRequest + 868, 5).u8(kRequest + 916, 0);
            want.u32(kRequest + 20, 7).u32(kRequest + 908, 0);
            want.u32(kRequest + 4, 1).u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x493FC0, kManager, {0}).removed, 4u);
        EXPECT_TRUE(diff.wrote(want)) << h.slot0 << " " << h.counter;
        EXPECT_EQ(f.u32(kRequest + 20), h.handed ? 7u : 9u) << h.slot0 << " " << h.counter;
        if (h.handed) { EXPECT_EQ(f.u32(kRequest + 904), static_cast<u32>(h.counter)); }
    }
}

// A record to submit: off the attachment boards straight to state 7 (the
// flag byte holding the event record); on them the upload's phase 0 when
// slot 0 shows value 1 of 0, else a read of the local player's record after
// a reset that clears the flag byte.
TEST_F(RecordRequestsTest, RecordToSubmit) {
    f.put32(0x98AB20, 0xE1);
    struct Case {
        const char* name;
        u32 board, slot0_value1, flag;
        u32 state, event_status, phase;
        std::uint8_t flag_after, attach_after;
    };
    const Case cases[] = {
        {"board 5, flag 0", 5, 3, 0, 7, 1, 9, 0, 0},
        {"board 5, flag 1", 5, 3, 1, 7, 0, 9, 1, 0},
        {"board 40, value 1 of 0", 40, 0, 0, 9, 0, 0, 0, 0},
        {"board 40, a record", 40, 3, 1, 2, 0, 9, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        f.put32(kRequest + 20, 9);
        f.put32(kRequest + 4, 0);
        f.put8(kRequest + 918, 0);
        f.put32(kAttachment + 52, 9);
        f.put32(kAttachment + 4, 0);
        // Every word the submission or the reset on its way could write
        // holds a pattern of its own, so that each write shows.
        fill_submission_words();
        f.put32(kManager + 20, c.slot0_value1);
        // The record's words and board, its flag byte; then off the
        // attachment boards state 7 and the counter 0 (the event record
        // reset to status 1 unless the flag holds it), on them with value 1
        // of 0 the upload's phase 0 (its counter 0, its event reset to
        // status 1), else the reset of the record manager and the request
        // and the read of the local player's record (state 2 for the board
        // from position 0, one record, keyed by the own identifier) with the
        // attachment flag.
        test_support::GuestWrites want;
        const u32 words[] = {4, 5, 2, 3, 6, 77, 1};
        for (u32 i = 0; i < 7; ++i) want.u32(kRequest + 880 + 4 * i, words[i]);
        want.u32(kRequest + 868, c.board).u8(kRequest + 916, static_cast<std::uint8_t>(c.flag));
        if (c.board < 33) {
            want.u32(kRequest + 20, 7).u32(kRequest + 908, 0);
            if (c.flag == 0) want.u32(kRequest + 4, 1).u32(kRequest + 8, 0).u32(kRequest + 12, 0xFFFFFFFF);
        } else if (c.slot0_value1 == 0) {
            want.u32(kAttachment + 52, 0).u32(kAttachment + 56, 0);
            want.u32(kAttachment + 4, 1).u32(kAttachment + 8, 0).u32(kAttachment + 12, 0xFFFFFFFF);
        } else {
            reset_writes(want, 7);
            want.u8(kRequest + 918, 1).u32(kRequest + 20, 2).u32(kRequest + 56, 0xE1).u32(kRequest + 60, 0);
            want.u32(kRequest + 872, 0).u32(kRequest + 876, 1);
        }
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x436FC0, kRequest, {c.board, 4, 5, 2, 3, 6, 77, 1, c.flag}).removed, 36u) << c.name;
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(f.u32(kRequest + 20), c.state) << c.name;
        EXPECT_EQ(f.u32(kRequest + 4), c.event_status) << c.name;
        EXPECT_EQ(f.u32(kAttachment + 52), c.phase) << c.name;
        if (c.phase == 0) { EXPECT_EQ(f.u32(kAttachment + 4), 1u) << c.name; }
        EXPECT_EQ(f.u8(kRequest + 916), c.flag_after) << c.name;
        EXPECT_EQ(f.u8(kRequest + 918), c.attach_after) << c.name;
        if (c.state == 2) { EXPECT_EQ(f.u32(kRequest + 56), 0xE1u) << c.name; }
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
