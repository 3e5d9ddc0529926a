// The LAN query object's translations in the fixture: construction and
// reset, the message poll in both modes, the query machine's frames, the
// completions and the ending, the message intake, the starts and answers,
// the criteria record and the session's destructor body.
#include "lan_query_fixture.h"

#include "support/guest_ranges.h"
#include "support/thrown.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace velora::test::lan_query_tests {
namespace {

using namespace lan_query_fixture;
using test_support::thrown;

// Bits least significant first, as the stream appends them.
std::string bits_le(std::uint64_t v, u32 n) {
    // Character n of the result is bit n of v, so a pair of 32-bit words shows up low word first:
    // 0x0000002200000011 over 64 bits gives the bits of 0x11, then those of 0x22. That makes the
    // result comparable with the payload strings, which hold one character per bit. n must not
    // exceed 64, the width of the shifted value.
    std::string s;
    for (u32 i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
    return s;
}

// Tests that walk a table of cases call fresh() before each row where leftovers of the row before
// would matter. A test without that call has to set each field it relies on itself.
class LanQueryTest : public QueryTest {
protected:
    // The second argument of run goes in as ecx, the words in braces go on the stack, and an
    // optional fourth argument is eax at entry. The result's removed is the number of stack bytes
    // the routine takes off itself, 4 for each word passed. A non-zero check asks whether a
    // message is waiting that the poll must not consume; the answer comes back in al alone, hence
    // the masks with 0xFF.
    TranslatedFixture::Result poll(u32 check) { return f.run(0x433C40, kQuery, {check}); }
    TranslatedFixture::Result frame() { return f.run(0x434000, kQuery, {}); }
    std::vector<u32> operations() const {
        std::vector<u32> out;
        // Service and operation are folded into one number so that a whole exchange compares as a
        // list: service 9, operation 4 becomes 904, and service 6, operation 1 becomes 601.
        for (const QuerySent& s : sent) out.push_back(100 * s.service + s.operation);
        return out;
    }
    std::vector<u32> refs(const std::vector<u32>& made) const {
        std::vector<u32> out;
        // The word at +4 of a message is its reference count. A message still in the dispatcher
        // must show 1, the list's own reference.
        for (u32 m : made) out.push_back(f.u32(m + 4));
        return out;
    }
    // Every writable guest byte but the stack, taken now: a call's whole
    // difference.
    test_support::GuestDiff watch() const {
        // The snapshot has to be taken after the test's last preset and just before the call. A
        // store of the value already present leaves no difference, which is why the tests first
        // fill fields with values the routine would not write.
        return test_support::GuestDiff::writable(f.memory);
    }
    void fetch_done_reply(u32 slot = 2) {
        // The 2 marks the request as finished; a handle made with 1 is still waiting and is left
        // alone by the frame. Placed in kHandleB, the finished one makes the next frame take in
        // the dispatcher's messages.
        f.put32(kQuery + kHandleB, reply_handle({{8, 0}, {3, 1}, {8, 0}}, 2, slot));
    }
};

// ---- Construction and reset -----------------------------------------------------

TEST_F(LanQueryTest, ConstructionLeavesEmptyEntriesAndAnIdleQuery) {
    // No routine is called first: the fixture hands over a query that is already constructed, so
    // these checks read the constructor's work directly.
    EXPECT_EQ(f.u32(kQuery), 0x627E18u);
    EXPECT_EQ(code(), 0u);
    EXPECT_EQ(param(), 0u);
    EXPECT_EQ(tag(), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kQuery + 16), 0u);
    // An entry is 48 bytes: the kind at +0, an id in two words at +8 and +12, a name of 17 bytes
    // at +16, a session id of 8 bytes at +33, and at +41 a flag that is 1 while the entry is
    // empty. The session id is not aligned, so it is compared as bytes.
    for (u32 i = 0; i < 20; ++i) {
        EXPECT_EQ(f.u32(entry(i)), 0u) << i;
        EXPECT_EQ(f.u32(entry(i) + 8) | f.u32(entry(i) + 12), 0u) << i;
        // Eight bytes of 1 stand for no session id. The kind-five test expects the same pattern,
        // 0x0101010101010101, when no valid host is selected.
        EXPECT_EQ(f.read(entry(i) + 33, 8), std::vector<std::uint8_t>(8, 1)) << i;
        EXPECT_EQ(f.u8(entry(i) + 41), 1u) << i;
    }
    EXPECT_EQ(f.read(kQuery + 1000, 8), std::vector<std::uint8_t>(8, 1));
    for (u32 w : {kReply, kOwned, kHandleA, kHandleB, kState, kListCount, kWait}) EXPECT_EQ(f.u32(kQuery + w), 0u) << w;
    // Through the static initialiser's call: the object's address back, its
    // one argument removed.
    const auto r = f.run(0x433AD0, 0, {kQuery});
    EXPECT_EQ(r.eax, kQuery);
    EXPECT_EQ(r.removed, 4u);
}

TEST_F(LanQueryTest, ResetGivesTheHandlesBackInOrderAndKeepsTheEntries) {
    // The class word at +0 is what lets the deleter run on this object and record it in deleted;
    // the replies below carry the same word for the same reason.
    const u32 owned = f.bump(16);
    f.put32(owned, 0x60822C);
    // Three handles, each holding the last reference to a reply.
    std::vector<u32> handles, replies;
    for (u32 i = 0; i < 3; ++i) {
        handles.push_back(f.bump(8));
        replies.push_back(f.bump(8));
        // A handle is two words, its state and the reply it refers to, and the reply counts its
        // references at +4. With that count at 1, giving the handle back must also delete the
        // reply, so the order of release can be read from the list of deletions.
        f.put32(replies[i], 0x60822C);
        f.put32(replies[i] + 4, 1);
        f.put32(handles[i], 2);
        f.put32(handles[i] + 4, replies[i]);
    }
    // Which handle goes into which field matters: replies 0, 1 and 2 belong to kHandleA, kReply
    // and kHandleB in turn, and the expected deletions name them in that order.
    f.put32(kQuery + kHandleA, handles[0]);
    f.put32(kQuery + kReply, handles[1]);
    f.put32(kQuery + kHandleB, handles[2]);
    f.put32(kQuery + kOwned, owned);
    for (u32 w : {kListCount, kWait, kTarget, kTarget + 4u, kAnswer, 0x16C0u, 0x16C8u, 0x16E0u, kState})
        f.put32(kQuery + w, 7);
    for (u32 b : {kQuiet, kFetchQuiet, kPollSeen, kPollHandled, 0x16CCu, 0x16B4u, kFetchDone}) f.put8(kQuery + b, 1);
    // Words +4, +8 and +12 form the event: code, parameter and tag. Code 0 is idle, 1 is busy and
    // 2 is failed, and the tag at rest is 0xFFFFFFFF, not 0. That is why the reset writes that
    // value while it zeroes the others.
    f.put32(kQuery + 4, 2);
    f.put32(kQuery + 8, 33);
    f.put32(kQuery + 12, 5);
    // The entries and the bytes past the last flag hold other values, so a
    // write into them shows.
    for (u32 i = 0; i < 48 * 20; ++i) f.put8(entry(0) + i, static_cast<std::uint8_t>(0xA5 ^ i));
    for (u32 i = kPollHandled + 1; i < 5864; ++i) f.put8(kQuery + i, 0xCC);
    // An entry marked as filled must survive the reset as well; the reset does not empty the
    // table.
    f.put8(entry(3) + 41, 0);
    // The answer start copies this id into the target, so an answer can still be given after a
    // reset.
    f.put32(kQuery + kAnswerId, 0x99);
    const test_support::GuestDiff diff = watch();
    const auto r = f.run(0x433B80, kQuery, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    // The running query's, the list's and the fetch's, then the list array.
    EXPECT_EQ(deleted, (std::vector<u32>{replies[0], replies[1], replies[2], owned}));
    // The handles emptied and each deleted object marked by the deleter; in
    // the query the event cleared and every work field zeroed. The fetch-done
    // flag (only the constructor clears it), the entries and the answer's id
    // stay.
    test_support::GuestWrites w;
    // 0xDDDD at +4 is the deleter's mark, and it replaces the reference count. A handle's own two
    // words go to 0 because the handle is given back, not deleted.
    for (u32 i = 0; i < 3; ++i) w.u32(handles[i], 0).u32(handles[i] + 4, 0).u32(replies[i] + 4, 0xDDDD);
    w.u32(owned + 4, 0xDDDD);
    w.u32(kQuery + 4, 0).u32(kQuery + 8, 0).u32(kQuery + 12, 0xFFFFFFFF);
    for (u32 word : {kListCount, kWait, kTarget, kTarget + 4u, kAnswer, 0x16C0u, 0x16C8u, 0x16E0u, kState, kHandleA, kReply,
                    kHandleB, kOwned})
        w.u32(kQuery + word, 0);
    for (u32 b : {kQuiet, kFetchQuiet, kPollSeen, kPollHandled, 0x16CCu, 0x16B4u}) w.u8(kQuery + b, 0);
    // The comparison works in both directions: a listed write that did not happen fails it, and so
    // does a changed byte that is not listed.
    EXPECT_TRUE(diff.wrote(w));
}

// ---- The poll ---------------------------------------------------------------------

TEST_F(LanQueryTest, PollCases) {
    // Kinds by handler with the fixture's table: kind k runs (k - 1) % 7,
    // kind 29 handler 5.
    struct Case {
        const char* name;
        std::vector<u32> kinds;
        u32 check;
        u32 al;
        std::vector<int> left;  // messages left in the dispatcher, in order
        std::vector<u32> filled;  // entries filled, in order
        bool fetch;  // the finishing step ran and started a fetch
    };
    // All 25 messages run handler 0, but there are 20 entries. The order left, 5, 1, 2, 3, 4, is
    // what a list gives when its first place is emptied twenty times and the last message moves
    // into the gap: 0 goes and 24 comes to the front, 24 goes and 23 follows, until 6 goes and 5
    // is in front.
    const std::vector<u32> many(25, 1);
    // In these rows al and the finishing step exclude each other. When al is 1 the whole queue
    // stays and no fetch starts, even if an earlier message has already filled an entry, as in the
    // row with kinds 1, 6, 1. When al is 0 a fetch starts. Kinds 0 and 30 lie outside the table
    // and are dropped without running a handler.
    const Case cases[] = {
        {"empty queue", {}, 0, 0, {}, {}, true},
        {"25 messages", many, 0, 0, {5, 1, 2, 3, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, true},
        {"check mode 3, 29, 29", {3, 29, 29}, 1, 1, {0, 1, 2}, {}, false},
        {"check mode without 29", {3, 4}, 1, 0, {}, {}, true},
        {"kinds 0 and 30", {0, 30}, 0, 0, {}, {}, true},
        {"handler 5 after handler 0", {1, 6, 1}, 0, 1, {0, 1, 2}, {0}, false},
        {"handlers 4 and 6", {5, 7}, 0, 0, {}, {0}, true},
    };
    for (const Case& c : cases) {
        fresh();
        std::vector<QueryMessage> messages;
        // Each message carries its index in both id words and in its name, so a filled entry tells
        // which message it came from. The 7 and 8 are the session id.
        for (u32 i = 0; i < c.kinds.size(); ++i) messages.push_back({c.kinds[i], 0x100 + i, 0x200 + i, "m" + std::to_string(i), 7, 8});
        const std::vector<u32> made = queue(messages);
        // The poll sees messages: an empty pass leaves the flag as it found it.
        f.put8(kQuery + kPollSeen, c.kinds.empty() ? 1 : 0);
        // Set beforehand because the poll must clear it in each of these cases, also when the
        // queue is empty.
        f.put8(kQuery + kPollHandled, 1);
        const auto r = poll(c.check);
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.name;
        EXPECT_EQ(r.removed, 4u) << c.name;
        EXPECT_EQ(left(made), c.left) << c.name;
        EXPECT_EQ(f.u8(kQuery + kPollSeen), 1u) << c.name;
        EXPECT_EQ(f.u8(kQuery + kPollHandled), 0u) << c.name;
        std::vector<u32> filled;
        for (u32 i = 0; i < 20; ++i)
            if (f.u8(entry(i) + 41) == 0) filled.push_back(i);
        EXPECT_EQ(filled, c.filled) << c.name;
        // Entries are taken from the lowest free one upward, so in these rows the entry number is
        // also the number of the message that filled it.
        for (u32 i : filled) {
            EXPECT_EQ(f.u32(entry(i)), c.kinds[i]) << c.name;
            EXPECT_EQ(f.u32(entry(i) + 8), 0x100 + i) << c.name;
            EXPECT_EQ(f.u32(entry(i) + 12), 0x200 + i) << c.name;
            EXPECT_EQ(text_at(entry(i) + 16, 17), "m" + std::to_string(i)) << c.name;
            // Of the kinds that fill an entry here, 5 alone brings a session id along. The others
            // must leave the pattern of ones in place rather than copy the 7.
            const bool session = c.kinds[i] == 5;
            EXPECT_EQ(f.u32(entry(i) + 33), session ? 7u : 0x01010101u) << c.name;
        }
        EXPECT_EQ(f.u32(kQuery + kHandleB) != 0, c.fetch) << c.name;
        EXPECT_EQ(operations(), c.fetch ? std::vector<u32>{601} : std::vector<u32>{}) << c.name;
        // Every reference taken is given back: what stays is the list's one.
        for (int i : c.left) EXPECT_EQ(f.u32(made[static_cast<std::size_t>(i)] + 4), 1u) << c.name;
        // Each message that leaves the dispatcher had its last reference there, so the deletions
        // must make up exactly the difference.
        EXPECT_EQ(deleted.size(), c.kinds.size() - c.left.size()) << c.name;
        EXPECT_EQ(f.u32(kNetContext), ctx);
        EXPECT_EQ(f.u32(ctx + 164), dispatcher) << c.name << ": the dispatcher found is kept";
        EXPECT_EQ(f.u32(client + 16), 0u) << c.name;
    }
}

TEST_F(LanQueryTest, PollHandlersOneAndTwoShowTheMessageBox) {
    struct Case {
        u32 kind, type, handled;
        std::string text;
    };
    // With the fixture's table, kind 2 runs handler 1 and kind 3 runs handler 2. Both open a box
    // and fill no entry; they differ in the text, in the box type and in whether the list of
    // players is asked for again.
    for (const Case& c : {Case{2, 25, 1, "from Ann: race?"}, Case{3, 26, 0, "Ann says no"}}) {
        fresh();
        queue({{c.kind, 0, 0, "Ann"}});
        EXPECT_EQ(poll(0).eax & 0xFF, 0u);
        EXPECT_EQ(f.u32(kNetType), c.type);
        EXPECT_EQ(f.u32(kNetKind), 0xFFFFFFFFu);
        EXPECT_EQ(f.u32(kNetPanel), 10u);
        EXPECT_EQ(boxes, std::vector<std::string>{c.text});
        // The box, then the quiet list restart (handler 1) and the next fetch.
        std::vector<u32> want{kTextLookup, kFormat, kOpenBox, kSlotDeliver};
        if (c.handled == 1) want.push_back(kSlotDeliver);
        EXPECT_EQ(watched(), want);
        // The order counts: the list request, 905, goes out before the finishing step's fetch,
        // 601.
        EXPECT_EQ(operations(), c.handled == 1 ? (std::vector<u32>{905, 601}) : std::vector<u32>{601});
        EXPECT_EQ(f.calls_to(kTextLookup)[0].args[0], c.kind == 2 ? 653u : 654u);
        // The list restarts quietly after a handler-1 message.
        EXPECT_EQ(f.u8(kQuery + kPollHandled), c.handled);
        EXPECT_EQ(f.u32(kQuery + kReply) != 0, c.handled == 1);
        EXPECT_EQ(f.u8(kListRefresh), c.handled);
        // Both the list restart and the fetch are quiet here, so the event stays idle although
        // requests are outstanding.
        EXPECT_EQ(code(), 0u);
    }
}

TEST_F(LanQueryTest, RemoteTextsStayInsideTheirFields) {
    // A 40-character name: 16 characters and a NUL in the entry, the session
    // id after it untouched; the box text cut to 255 characters.
    const std::string name(40, 'n'), huge(300, 'h');
    // The two messages take different paths: kind 1 copies its name into an entry, kind 2 puts its
    // name into the box text. One poll covers both limits.
    queue({{1, 0, 0, name}, {2, 0, 0, huge.substr(0, 70)}});
    // The format alone gives 240 characters. Even a name cut to 16 would bring the text to 256,
    // one more than the 255 allowed, so the cut shows whatever length of the name reaches the
    // formatter.
    put_text(0x0D000000, std::string(240, 'f') + "%s");
    EXPECT_EQ(poll(0).eax & 0xFF, 0u);
    EXPECT_EQ(text_at(entry(0) + 16, 17), name.substr(0, 16));
    // The name field covers +16 to +32, and this last byte has to hold the terminator. A longer
    // copy would run straight into the session id at +33.
    EXPECT_EQ(f.u8(entry(0) + 32), 0u);
    EXPECT_EQ(f.read(entry(0) + 33, 8), std::vector<std::uint8_t>(8, 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].size(), 255u);
    EXPECT_EQ(f.calls_to(kFormat)[0].args[1], 255u);
}

TEST_F(LanQueryTest, PollWithoutContextOrDispatcherTouchesNothing) {
    queue({{1}});
    // The context is tested before anything else is done, in check mode too, so al is 0 and there
    // is no trace of the call.
    f.put32(kNetContext, 0);
    {
        const test_support::GuestDiff diff = watch();
        EXPECT_EQ(poll(1).eax & 0xFF, 0u);
        // Not the seen or handled flags, the entries or the message queue.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    f.put32(kNetContext, ctx);
    // This word of the client is where the dispatcher is found. The poll has to find it before it
    // clears the handled flag, so the flag set below must still be 1 afterwards.
    f.put32(client + 12, 0);
    f.put8(kQuery + kPollHandled, 1);
    {
        const test_support::GuestDiff diff = watch();
        EXPECT_EQ(poll(0).eax & 0xFF, 0u);
        // No dispatcher found is stored in the context either.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    EXPECT_TRUE(f.calls_to(kClientDispatcher).empty());
}

TEST_F(LanQueryTest, PollFindsTheDispatcherAndHoldsNothing) {
    // A value other than 0 beforehand makes the final 0 prove a store and not a leftover.
    f.put32(client + 16, 9);
    queue({{4}});
    EXPECT_EQ(poll(0).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(ctx + 164), dispatcher);
    EXPECT_EQ(f.u32(client + 16), 0u) << "the lobby client's hold is 0";
}

TEST_F(LanQueryTest, KindTableBytePastSixIsTheJumpTableFault) {
    // The handlers are numbered 0 to 6, so a larger byte from the kind table has no place to jump
    // to. The translation has to stop with an exception that names the jump table, not run some
    // other handler.
    queue({{28}});
    EXPECT_NE(thrown<std::exception>([&] { poll(0); }).find("jump table index"), std::string::npos);
}

// ---- The query machine --------------------------------------------------------------

TEST_F(LanQueryTest, IdleFrameOnlyPolls) {
    // An empty queue: the poll runs (it clears the handled flag) and nothing else.
    queue({});
    // An idle frame polls if polling is enabled, the first fetch is done, all twenty entries are
    // empty, and neither the blocking nor the leaving flag is set. The loop at the end of this
    // test breaks these conditions one at a time, except for the enabling flag.
    f.put8(kPollEnabled, 1);
    f.put8(kQuery + kFetchDone, 1);
    f.put8(kQuery + kPollHandled, 1);
    {
        const test_support::GuestDiff diff = watch();
        // The seen flag is 0 here and no fetch starts. PollCases presets that flag to 1 for its
        // own empty queue and does expect a fetch.
        EXPECT_EQ(frame().removed, 0u);
        // The handled flag, and the dispatcher the poll finds kept in the
        // context: no entry, no wait counted.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kQuery + kPollHandled, 0).u32(ctx + 164, dispatcher)));
    }
    EXPECT_TRUE(f.calls_to(kPump).empty());
    // A queued message: taken into entry 0; the fetch the poll then starts
    // lets the gate pass in the same frame.
    fresh();
    queue({{1, 5, 6, "Bo"}});
    f.put8(kPollEnabled, 1);
    f.put8(kQuery + kFetchDone, 1);
    frame();
    EXPECT_EQ(f.u8(entry(0) + 41), 0u);
    EXPECT_EQ(operations(), std::vector<u32>{601});
    // The count starts in the frame that sent the request, not in the one after it.
    EXPECT_EQ(f.u32(kQuery + kWait), 1u);
    // Blocked, leaving, without the first fetch, or with an entry filled: no poll.
    for (u32 flag : {kPollBlocked, kLeaving, 0u, 1u}) {
        // The loop variable has two uses: values above 1 are addresses of flag bytes to set, while
        // 0 stands for the first fetch not being done and 1 for an entry being filled.
        fresh();
        queue({{1}});
        f.put8(kPollEnabled, 1);
        f.put8(kQuery + kFetchDone, flag == 0 ? 0 : 1);
        if (flag == 1) f.put8(entry(7) + 41, 0);
        if (flag > 1) f.put8(flag, 1);
        f.put8(kQuery + kPollHandled, 1);  // so a poll's clearing would show
        const test_support::GuestDiff diff = watch();
        frame();
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << flag;
        EXPECT_TRUE(sent.empty()) << flag;
    }
}

TEST_F(LanQueryTest, LeavingStopsTheMachine) {
    // Busy and with a running wait, the query would count on in this frame. Since the leaving flag
    // is tested first, even the time-out is suspended.
    f.put32(kQuery + 4, 1);
    f.put32(kQuery + kWait, 9);
    f.put8(kLeaving, 1);
    const test_support::GuestDiff diff = watch();
    frame();
    // The wait is not counted and nothing else is touched.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_TRUE(f.calls_to(kPump).empty());
}

TEST_F(LanQueryTest, TimeOutAtTwelveHundredAndOne) {
    // In this connection state the frame sends no request, so the wait and the time-out are the
    // only things that can change.
    connection_state = 1;
    struct Case {
        u32 wait, code_before;
        bool ended;  // the work ended and reported
        bool counted;  // the wait counted on
    };
    // Past 1200 the work ends; a failed one (code 2) is past the gate and
    // counts nothing.
    for (const Case c : {Case{1200, 1, false, true}, Case{1201, 1, true, true}, Case{1202, 2, false, false}}) {
        // There is no fresh() between these rows, so the wait, the three event words and the state
        // are all written again for each of them.
        f.put32(kQuery + kWait, c.wait);
        f.put32(kQuery + 4, c.code_before);
        // 9 and the tag 5 are values the time-out does not produce, so its writes of 33 and
        // 0xFFFFFFFF show. The comparison is strict: a wait of 1200 just becomes 1201, and the
        // next frame, which finds 1201, ends the work and still counts to 1202.
        f.put32(kQuery + 8, c.code_before == 2 ? 33 : 9);
        f.put32(kQuery + 12, 5);
        f.put32(kQuery + kState, 3);
        const test_support::GuestDiff diff = watch();
        frame();
        test_support::GuestWrites w;
        if (c.ended)
            w.u32(kQuery + kState, 0).u32(kQuery + 4, 2).u32(kQuery + 8, 33).u32(kQuery + 12, 0xFFFFFFFF);
        if (c.counted) w.u32(kQuery + kWait, c.wait + 1);
        EXPECT_TRUE(diff.wrote(w)) << c.wait;
    }
    EXPECT_TRUE(sent.empty());
}

TEST_F(LanQueryTest, WithoutContextOnlyTheTimeOutCounts) {
    f.put32(kNetContext, 0);
    f.put32(kQuery + 4, 1);
    f.put32(kQuery + 8, 9);
    f.put32(kQuery + 12, 5);
    f.put32(kQuery + kState, 3);
    // One past the limit, so this single frame must end the work. The time-out does not depend on
    // a context; a query could otherwise stay busy for good once the context is gone.
    f.put32(kQuery + kWait, 1201);
    const test_support::GuestDiff diff = watch();
    frame();
    // The ending stops the query and reports the time-out over the whole
    // event; the wait counts on past it.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kQuery + kState, 0)
                               .u32(kQuery + 4, 2)
                               .u32(kQuery + 8, 33)
                               .u32(kQuery + 12, 0xFFFFFFFF)
                               .u32(kQuery + kWait, 1202)));
    EXPECT_TRUE(f.calls_to(kPump).empty());
}

TEST_F(LanQueryTest, KindTwoFinishRestartsTheListInTheSameFrame) {
    // This start takes the target id as two words, low word first, and only marks the query busy.
    // The request is sent by the frame that follows.
    f.run(0x434C10, kQuery, {0x11, 0x22});
    EXPECT_EQ(code(), 1u);
    // First frame: the request goes out (service 9, operation 4).
    frame();
    EXPECT_EQ(operations(), std::vector<u32>{904});
    const u32 handle = f.u32(kQuery + kHandleA);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(f.u32(kQuery + kOwned) != 0, true) << "the list's array is made on the first ready frame";
    EXPECT_EQ(f.u32(f.u32(kQuery + kOwned)), 0x5EB7CCu);
    EXPECT_NE(payloads[0].find(bits_le(0x0000002200000011ull, 64)), std::string::npos);
    // The reply arrives: the query ends, the list restarts with reporting and
    // is examined in the same frame.
    f.put32(kQuery + kHandleA, 0);
    // A finished handle in place of the outstanding one plays the arrival of the reply.
    f.put32(kQuery + kHandleA, reply_handle({{8, 0}, {3, 2}}, 2, 5));
    // A stale count, so that the 0 expected below shows the restart emptying the list before the
    // new one arrives.
    f.put32(kQuery + kListCount, 4);
    frame();
    EXPECT_EQ(f.u32(kQuery + kState), 0u);
    EXPECT_EQ(f.u32(kQuery + kHandleA), 0u);
    EXPECT_EQ(f.u32(kQuery + kListCount), 0u);
    EXPECT_EQ(f.u8(kListRefresh), 1u);
    EXPECT_EQ(operations(), (std::vector<u32>{904, 905}));
    EXPECT_NE(f.u32(kQuery + kReply), 0u);
    // This restart reports, so the query is busy again. The quiet restart after a message leaves
    // the code at 0.
    EXPECT_EQ(code(), 1u);
    // Two frames have run, but the list restart begins a new wait, so only the second frame is
    // counted.
    EXPECT_EQ(f.u32(kQuery + kWait), 1u);
}

TEST_F(LanQueryTest, ListCompletions) {
    struct Case {
        const char* name;
        u32 records;
        u32 fetch_done;
        u32 count;
        std::vector<u32> requests;
    };
    // The first row differs from the others in two ways, the empty list and the clear fetch-done
    // flag. The last row shows the limit: of 120 records the first 100 are kept and the rest are
    // dropped without a failure.
    const Case cases[] = {
        {"an empty list starts the fetch", 0, 0, 0, {601}},
        {"three records", 3, 1, 3, {}},
        {"120 records keep 100", 120, 1, 100, {}},
    };
    for (const Case& c : cases) {
        fresh();
        list_ids.clear();
        for (u32 i = 0; i < c.records; ++i) list_ids.push_back(0x5000 + i);
        f.put8(kQuery + kFetchDone, static_cast<std::uint8_t>(c.fetch_done));
        f.put32(kQuery + kReply, reply_handle({{8, 0}, {3, 5}, {8, c.records}}, 2, 3));
        frame();
        EXPECT_EQ(f.u32(kQuery + kReply), 0u) << c.name;
        EXPECT_EQ(f.u32(kQuery + kListCount), c.count) << c.name;
        for (u32 i = 0; i < c.count; ++i) {
            // List records are also 48 bytes but are laid out differently from the message
            // entries: a number counting from 1 at +0, the id at +16 and +20, and the name in the
            // last 16 bytes. A name that is too long is cut to 15 characters and a NUL, or it
            // would spill into the next record.
            const u32 e = kQuery + kList + 48 * i;
            EXPECT_EQ(f.u32(e + 16), 0x5000 + i) << c.name;
            EXPECT_EQ(f.u32(e + 20), 0x100 + i) << c.name;
            EXPECT_EQ(f.u32(e), (i + 1) & 0xFF) << c.name;
            EXPECT_EQ(text_at(e + 32, 16), i == 0 ? "a-name-of-twent" : "p" + std::to_string(i)) << c.name;
        }
        const u32 owned = f.u32(kQuery + kOwned);
        // The array object itself stays for the next list. Its three words behind the class word
        // must be 0, so the records read from the reply are no longer held.
        EXPECT_EQ(f.u32(owned + 4) | f.u32(owned + 8) | f.u32(owned + 12), 0u) << c.name;
        EXPECT_EQ(operations(), c.requests) << c.name;
        EXPECT_EQ(f.u32(kQuery + kHandleB) != 0, !c.requests.empty()) << c.name;
        // A fetch started by the list's completion is quiet, so its failure would not be reported
        // and the event stays idle.
        EXPECT_EQ(f.u8(kQuery + kFetchQuiet), c.requests.empty() ? 0u : 1u) << c.name;
        EXPECT_EQ(code(), 0u) << c.name;
    }
}

TEST_F(LanQueryTest, KindFiveTakesTheSessionOfTheHostOrOfThisMachine) {
    struct Case {
        const char* name;
        bool hosting;
        u32 selected;
        std::uint64_t id;
    };
    const Case cases[] = {
        {"selected host 3", false, 3, 0x0000003400000033ull},
        {"selection past the table", false, 30, 0x0101010101010101ull},
        {"no selection", false, 0xFFFFFFFF, 0x0101010101010101ull},
        {"this machine hosts", true, 3, 0x0000007700000066ull},
    };
    for (const Case& c : cases) {
        fresh();
        // Host records are 144 bytes apart with the id at +8 and +12. Record 3 gets an id of its
        // own, so a wrong stride or a wrong index would give another value.
        f.put32(kHosts + 144 * 3 + 8, 0x33);
        f.put32(kHosts + 144 * 3 + 12, 0x34);
        // When this machine hosts, its own id from the context is sent, and the selection is not
        // looked at even though it is valid in that row.
        f.put32(ctx + 16, 0x66);
        f.put32(ctx + 20, 0x77);
        f.put32(kSelected, c.selected);
        f.put32(kCurrent, kGameSession);
        f.put8(kGameSession + 7, c.hosting ? 1 : 0);
        const u32 record = f.bump(24);
        f.put32(record + 16, 0xA1);
        f.put32(record + 20, 0xA2);
        f.put32(kKindRecord, record);
        f.run(0x434CD0, kQuery, {});
        // Changed between the start and the frame: the request must still carry 0xA1, which proves
        // that the start copied the id and that the record may change or go away afterwards.
        f.put32(record + 16, 0xEE);
        frame();
        ASSERT_EQ(operations(), std::vector<u32>{908}) << c.name;
        EXPECT_NE(payloads[0].find(bits_le(0x000000A2000000A1ull, 64)), std::string::npos) << c.name;
        // The search begins at bit 80 and so passes over the front of the request, where the
        // 64-bit id checked above would otherwise be in its range.
        EXPECT_NE(payloads[0].find(bits_le(c.id, 64), 80), std::string::npos) << c.name;
        EXPECT_NE(f.u32(kQuery + kHandleA), 0u) << c.name;
        EXPECT_EQ(f.u32(kQuery + kState), 5u) << c.name;
    }
}

TEST_F(LanQueryTest, FailedQueriesEndTheWork) {
    struct Case {
        const char* name;
        u32 status, quiet, fetch_quiet;
        u32 code, param;
    };
    const Case cases[] = {
        {"904, reporting", 904, 0, 0, 2, 33},
        {"905, reporting", 905, 0, 0, 2, 33},
        {"refused, reporting", 7, 0, 0, 2, 33},
        {"904, quiet", 904, 1, 0, 0, 0},
        {"after a fetch start", 904, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        fresh();
        f.put32(kQuery + kState, 1);
        f.put32(kQuery + 4, 1);
        f.put8(kQuery + kQuiet, static_cast<std::uint8_t>(c.quiet));
        f.put8(kQuery + kFetchQuiet, static_cast<std::uint8_t>(c.fetch_quiet));
        f.put32(kQuery + kHandleA, reply_handle({{8, c.status}}, 2, 0));
        // The other two requests are outstanding as well, so the failure of one has to clear all
        // three fields.
        f.put32(kQuery + kReply, channel + 4 + 12 * 1);
        f.put32(kQuery + kHandleB, channel + 4 + 12 * 2);
        f.put32(ctx + 164, dispatcher);
        f.put32(ctx + 160, query_client);
        // This routine takes the address of the handle's field in edi and the query in eax, not in
        // ecx; ecx is passed as 0.
        f.registers.edi = kQuery + kHandleA;
        const auto r = f.run(0x434940, 0, {0}, kQuery);
        EXPECT_EQ(r.eax & 0xFF, 1u) << c.name;
        EXPECT_EQ(r.removed, 4u) << c.name;
        // The status does not reach the event: 904, 905 and 7 all report parameter 33, the same as
        // a time-out. Either quiet flag turns the report into a plain return to idle.
        EXPECT_EQ(code(), c.code) << c.name;
        EXPECT_EQ(param(), c.param) << c.name;
        EXPECT_EQ(f.u32(kQuery + kState), 0u) << c.name;
        for (u32 w : {kHandleA, kReply, kHandleB}) EXPECT_EQ(f.u32(kQuery + w), 0u) << c.name;
        EXPECT_EQ(f.u32(ctx + 164), 0u) << c.name << ": the dispatcher is forgotten";
        // The raw status is kept in the first word of the query client, also when the failure is
        // quiet.
        EXPECT_EQ(f.u32(query_client), c.status) << c.name;
    }
    // A request still waiting: nothing.
    f.put32(kQuery + kHandleA, reply_handle({{8, 0}, {3, 2}}, 1, 4));
    f.registers.edi = kQuery + kHandleA;
    EXPECT_EQ(f.run(0x434940, 0, {0}, kQuery).eax & 0xFF, 0u);
    EXPECT_NE(f.u32(kQuery + kHandleA), 0u);
}

TEST_F(LanQueryTest, FetchCompletions) {
    struct Case {
        const char* name;
        u32 poll_seen;
        std::vector<std::pair<u32, u32>> reply;
        u32 fetch_quiet;
        u32 al, code;
    };
    const Case cases[] = {
        {"messages taken", 0, {{8, 0}, {3, 1}, {8, 0}}, 1, 1, 0},
        {"seen by the poll", 1, {{8, 0}, {3, 1}, {8, 0}}, 1, 0, 0},
        {"failed, quiet: still busy", 0, {{8, 905}}, 1, 0, 1},
        {"failed, reporting", 0, {{8, 905}}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        fresh();
        f.put32(ctx + 164, dispatcher);
        f.put32(ctx + 160, query_client);
        // Busy beforehand, so the three outcomes can be told apart: a good reply makes the event
        // idle, a quiet failure leaves it at 1, and a reported failure sets it to 2.
        f.put32(kQuery + 4, 1);
        f.put32(kQuery + kWait, 50);
        f.put8(kQuery + kPollSeen, static_cast<std::uint8_t>(c.poll_seen));
        f.put8(kQuery + kFetchQuiet, static_cast<std::uint8_t>(c.fetch_quiet));
        const u32 h = reply_handle(c.reply, 2, 2);
        // Read before the call, because giving the handle back zeroes both of its words.
        const u32 s = f.u32(h + 4);
        f.put32(kQuery + kHandleB, h);
        f.registers.edi = kQuery + kHandleB;
        const auto r = f.run(0x4349F0, kQuery, {});
        // al is 1 when the caller should take in the messages. If a poll has seen them already,
        // the fetch succeeds but answers 0, and the seen flag is used up either way.
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.name;
        EXPECT_EQ(r.removed, 0u) << c.name;
        EXPECT_EQ(code(), c.code) << c.name;
        EXPECT_EQ(f.u8(kQuery + kPollSeen), 0u) << c.name;
        EXPECT_EQ(f.u32(kQuery + kHandleB), 0u) << c.name;
        EXPECT_EQ(f.u32(kQuery + kWait), 0u) << c.name;
        EXPECT_EQ(f.u32(h) | f.u32(h + 4), 0u) << c.name << ": the handle given back";
        // Exactly one deletion is required: 0 would be a reference kept, 2 a reference given back
        // twice.
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), s), 1) << c.name << ": the reply let go once";
    }
}

// ---- QueryMessage intake -------------------------------------------------------------------

TEST_F(LanQueryTest, IntakeOfTwentyFiveMessages) {
    std::vector<QueryMessage> messages;
    // Kinds 1 and 5 alternate. Both fill an entry, but only kind 5 copies its session id, so the
    // entries with odd numbers hold 0x40 + i and the even ones keep the pattern of ones.
    for (u32 i = 0; i < 25; ++i) messages.push_back({i % 2 == 0 ? 1u : 5u, i, 0, "s" + std::to_string(i), 0x40 + i, 0});
    const std::vector<u32> made = queue(messages);
    f.put32(ctx + 164, dispatcher);
    fetch_done_reply();
    frame();
    // The same order as after a poll of 25 messages: intake and poll share the limit of 20 and
    // leave the list in the same arrangement.
    EXPECT_EQ(left(made), (std::vector<int>{5, 1, 2, 3, 4}));
    EXPECT_EQ(refs(made)[5], 1u);
    EXPECT_EQ(f.u8(kQuery + kFetchDone), 1u);
    for (u32 i = 0; i < 20; ++i) {
        EXPECT_EQ(f.u32(entry(i)), i % 2 == 0 ? 1u : 5u) << i;
        EXPECT_EQ(f.u32(entry(i) + 8), i) << i;
        EXPECT_EQ(text_at(entry(i) + 16, 17), "s" + std::to_string(i)) << i;
        EXPECT_EQ(f.u32(entry(i) + 33), i % 2 == 0 ? 0x01010101u : 0x40 + i) << i;
    }
    EXPECT_EQ(std::count_if(made.begin(), made.end(),
                            [&](u32 m) { return std::find(deleted.begin(), deleted.end(), m) != deleted.end(); }),
              20);
    EXPECT_TRUE(sent.empty()) << "no message seen by a poll, no list asked for";
}

TEST_F(LanQueryTest, IntakeOfKindFourAlone) {
    queue({{4}});
    f.put32(ctx + 164, dispatcher);
    // Left over from an earlier list, so the quiet restart has something to clear.
    f.put32(kQuery + kListCount, 3);
    fetch_done_reply();
    frame();
    for (u32 i = 0; i < 20; ++i) EXPECT_EQ(f.u8(entry(i) + 41), 1u) << i;
    // A kind 4 message fills no entry; what it does is set this flag, and the list is asked for
    // again in the same frame.
    EXPECT_EQ(f.u8(kQuery + kPollHandled), 1u);
    EXPECT_EQ(f.u32(kQuery + kListCount), 0u);
    EXPECT_EQ(f.u8(kListRefresh), 1u);
    EXPECT_EQ(operations(), std::vector<u32>{905});
    EXPECT_EQ(f.u8(kQuery + kQuiet), 1u);
    EXPECT_EQ(code(), 0u) << "the quiet restart does not mark busy";
    EXPECT_TRUE(left({}).empty());
}

TEST_F(LanQueryTest, IntakeShowsKindsTwoAndThreeInTheBox) {
    queue({{2, 0, 0, "Cy"}, {3, 0, 0, "Di"}, {0}, {6}});
    f.put32(ctx + 164, dispatcher);
    fetch_done_reply();
    frame();
    EXPECT_EQ(boxes, (std::vector<std::string>{"from Cy: race?", "Di says no"}));
    // Both boxes were opened in the order of the queue, so the type that remains is that of the
    // second one, kind 3.
    EXPECT_EQ(f.u32(kNetType), 26u);
    for (u32 i = 0; i < 20; ++i) EXPECT_EQ(f.u8(entry(i) + 41), 1u) << i;
}

// ---- Starts and answers -------------------------------------------------------------

TEST_F(LanQueryTest, StartsAndAnswers) {
    struct Step {
        u32 routine;
        std::vector<u32> args;
    };
    struct Case {
        const char* name;
        u32 state_before;
        std::vector<Step> steps;
        u32 state, lo, hi, answer, removed;
    };
    // Answers 0 and 1 choose the states 3 and 4. Answer 2 is stored but leaves the state alone,
    // which is why its row starts from 2. The answers take their target from the remembered id,
    // while the other starts take it as two arguments, hence 4 bytes removed against 8.
    const Case cases[] = {
        {"answer 0", 0, {{0x434C60, {0}}}, 3, 0xD1, 0xD2, 0, 4},
        {"answer 1", 0, {{0x434C60, {1}}}, 4, 0xD1, 0xD2, 1, 4},
        {"answer 2 keeps the kind", 2, {{0x434C60, {2}}}, 2, 0xD1, 0xD2, 2, 4},
        {"kind 1", 0, {{0x434BC0, {5, 6}}}, 1, 5, 6, 0, 8},
        {"two starts: the second wins", 0, {{0x434BC0, {5, 6}}, {0x434C10, {7, 8}}}, 2, 7, 8, 0, 8},
    };
    for (const Case& c : cases) {
        fresh();
        // The answers are expected to use this id; the rows for the other starts show that it does
        // not get into their target.
        f.put32(kQuery + kAnswerId, 0xD1);
        f.put32(kQuery + kAnswerId + 4, 0xD2);
        f.put32(kQuery + kState, c.state_before);
        f.put32(kQuery + kWait, 40);
        f.put8(kQuery + kQuiet, 1);
        f.put32(kQuery + 8, 33);
        TranslatedFixture::Result r;
        // r keeps the result of the last step, so the removed count is checked for that one alone.
        for (const Step& s : c.steps) r = f.run(s.routine, kQuery, s.args);
        EXPECT_EQ(r.removed, c.removed) << c.name;
        EXPECT_EQ(f.u32(kQuery + kState), c.state) << c.name;
        EXPECT_EQ(f.u32(kQuery + kTarget), c.lo) << c.name;
        EXPECT_EQ(f.u32(kQuery + kTarget + 4), c.hi) << c.name;
        EXPECT_EQ(f.u32(kQuery + kAnswer), c.answer) << c.name;
        EXPECT_EQ(f.u32(kQuery + kWait), 0u) << c.name;
        EXPECT_EQ(f.u8(kQuery + kQuiet), 0u) << c.name;
        EXPECT_EQ(code(), 1u) << c.name;
        EXPECT_EQ(param(), 0u) << c.name;
        EXPECT_EQ(tag(), 0xFFFFFFFFu) << c.name;
    }
}

TEST_F(LanQueryTest, KindFiveWithoutRecordChangesNothing) {
    // Without a record there is no id to send, so the start must return before it resets the wait
    // or marks the query busy.
    f.put32(kQuery + kWait, 40);
    const test_support::GuestDiff diff = watch();
    EXPECT_EQ(f.run(0x434CD0, kQuery, {}).removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(LanQueryTest, ListStartOutstandingChangesNothing) {
    // A list request counts as outstanding as soon as this field is not 0. A second start would
    // overwrite the handle, so it has to return at once.
    f.put32(kQuery + kReply, 0x0B000040);
    f.put32(kQuery + kWait, 40);
    f.put32(kQuery + kListCount, 2);
    {
        const test_support::GuestDiff diff = watch();
        f.run(0x434B10, kQuery, {0});
        // Not the count, the wait, the quiet flag or the event.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
    // Fetch start: with the flag 0 its flag, the wait and the word beside
    // it, then busy over the whole event, and no request; with a fetch
    // outstanding nothing.
    f.registers = {};
    f.put8(kQuery + kFetchQuiet, 1);
    f.put32(kQuery + 0x16E0, 7);
    f.put32(kQuery + 8, 9);
    f.put32(kQuery + 12, 5);
    {
        const test_support::GuestDiff diff = watch();
        // The quiet flag goes in as eax, the fourth argument of run. With 0 the start reports and
        // therefore marks the query busy; the later call with 1 would be quiet, but the
        // outstanding handle stops it first.
        f.run(0x434D20, kQuery, {}, 0);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u8(kQuery + kFetchQuiet, 0)
                                   .u32(kQuery + kWait, 0)
                                   .u32(kQuery + 0x16E0, 0)
                                   .u32(kQuery + 4, 1)
                                   .u32(kQuery + 8, 0)
                                   .u32(kQuery + 12, 0xFFFFFFFF)));
    }
    EXPECT_TRUE(sent.empty());
    f.put32(kQuery + kHandleB, 0x0B000050);
    f.put32(kQuery + kWait, 40);
    f.put8(kQuery + kFetchQuiet, 0);
    {
        const test_support::GuestDiff diff = watch();
        f.run(0x434D20, kQuery, {}, 1);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    }
}

// ---- Element access, criteria, destructor body ----------------------------------------

TEST_F(LanQueryTest, ElementAccessGivesDataInEcxAndRefusesPastTheCount) {
    const u32 array = f.bump(12);
    f.put32(array, 0x0C001000);
    f.put32(array + 8, 3);
    // The index goes in esi and the array in edi: its data pointer is at +0 and its count at +8.
    // Elements are 80 bytes, so index 2 lies 160 bytes into the data.
    f.registers.esi = 2;
    f.registers.edi = array;
    const auto r = f.run(0x434E60, 0, {});
    EXPECT_EQ(r.eax, 0x0C001000u + 160);
    EXPECT_EQ(r.ecx, 0x0C001000u);
    // Equal to the count, so the first index that is not valid. The refusal is logged once before
    // the exception leaves the call.
    f.registers.esi = 3;
    EXPECT_NE(thrown<std::exception>([&] { f.run(0x434E60, 0, {}); }).find("past the count"), std::string::npos);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x627D88u);
    EXPECT_EQ(logs[0].site[1], 0x627E28u);
    EXPECT_EQ(logs[0].site[2], 104u);
    EXPECT_EQ(logs[0].site[3], 0x627E10u);
    EXPECT_EQ(logs[0].text, 0x6255D5u);
    EXPECT_EQ(logs[0].format, 0x627D5Cu);
}

TEST_F(LanQueryTest, AllEntriesEmpty) {
    // Only al is written: the upper three bytes of eax come back as they went in, so a caller must
    // test al and not the whole register.
    EXPECT_EQ(f.run(0x434DC0, 0, {}, 0xABCDEF00).eax, 0xABCDEF01u);
    // Clearing the flag of the last entry proves that the scan goes through to the end.
    f.put8(entry(19) + 41, 0);
    EXPECT_EQ(f.run(0x434DC0, 0, {}, 0xABCDEF01).eax, 0xABCDEF00u);
}

TEST_F(LanQueryTest, CriteriaTable) {
    // A choice of 0 writes K. Other choices are mostly stored less 1, but the second word is kept
    // as it is and the seventh is stored less 2. A choice outside its range writes nothing, so O
    // remains.
    constexpr u32 K = 0xFFFFFFFF, O = 0x77;  // any; a field left as it was
    struct Case {
        const char* name;
        std::vector<u32> words;  // 0x8360D8 .. 0x8360FC
        std::vector<u32> record;
    };
    // t and f are the fifth and sixth words. For t 2, 3 and 4 an offset of 2, 22 or 26 comes off
    // record word 6, whatever it holds. With t 2, f 20 is first 21 and ends as 19; f 0 is first -1
    // and ends as -3, 0xFFFFFFFD; f 21 is out of range, so the old 0x77 ends as 0x75.
    const Case cases[] = {
        {"all any", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {1, K, K, K, K, K, K, K, K, K, K, K, K, K}},
        {"first choices", {1, 1, 1, 1, 1, 1, 2, 1, 1, 1}, {1, 0, 1, 0, 0, 0, 0, K, 0, 0, 0, K, 0, K}},
        {"t 2, f 0", {0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, {1, K, K, K, K, 1, 0xFFFFFFFD, K, K, K, K, K, K, K}},
        {"t 3, f 0", {0, 0, 0, 0, 3, 0, 0, 0, 0, 0}, {1, K, K, K, K, 2, 0xFFFFFFE9, K, K, K, K, K, K, K}},
        {"t 4, f 0", {0, 0, 0, 0, 4, 0, 0, 0, 0, 0}, {1, K, K, K, K, 3, 0xFFFFFFE5, K, K, K, K, K, K, K}},
        {"t 2, f 20", {0, 0, 0, 0, 2, 20, 0, 0, 0, 0}, {1, K, K, K, K, 1, 19, K, K, K, K, K, K, K}},
        {"t 3, f 4", {0, 0, 0, 0, 3, 4, 0, 0, 0, 0}, {1, K, K, K, K, 2, 3, K, K, K, K, K, K, K}},
        {"t 4, f 3", {0, 0, 0, 0, 4, 3, 0, 0, 0, 0}, {1, K, K, K, K, 3, 2, K, K, K, K, K, K, K}},
        {"t 2, f 21: old minus 2", {0, 0, 0, 0, 2, 21, 0, 0, 0, 0}, {1, K, K, K, K, 1, O - 2, K, K, K, K, K, K, K}},
        {"t 3, f 5: old minus 22", {0, 0, 0, 0, 3, 5, 0, 0, 0, 0}, {1, K, K, K, K, 2, O - 22, K, K, K, K, K, K, K}},
        {"t 4, f 4: old minus 26", {0, 0, 0, 0, 4, 4, 0, 0, 0, 0}, {1, K, K, K, K, 3, O - 26, K, K, K, K, K, K, K}},
        {"t 1", {0, 0, 0, 0, 1, 2, 0, 0, 0, 0}, {1, K, K, K, K, 0, 1, K, K, K, K, K, K, K}},
        {"top choices", {2, 25, 5, 6, 5, 9, 3, 5, 2, 2}, {1, 1, 25, 5, 4, O, O, K, 4, 1, 1, K, 1, K}},
        {"outside every range", {3, 26, 6, 7, 9, 9, 1, 6, 3, 3}, {1, O, O, O, O, O, O, K, O, O, O, K, O, K}},
    };
    const u32 r = f.bump(56);
    for (const Case& c : cases) {
        for (u32 i = 0; i < 10; ++i) f.put32(0x8360D8 + 4 * i, c.words[i]);
        // Refilled for each row, or a field skipped in this row would show the value of the row
        // before and not O.
        for (u32 i = 0; i < 14; ++i) f.put32(r + 4 * i, O);
        const auto res = f.run(0x434F70, r, {});
        EXPECT_EQ(res.edx, 0xFFFFFFFFu) << c.name;
        EXPECT_EQ(res.removed, 0u) << c.name;
        // The third and fourth words change places in the record. The row of top choices shows it:
        // 5 and 6 go in, and record words 3 and 4 hold 5, from the 6, and 4, from the 5.
        for (u32 i = 0; i < 14; ++i) EXPECT_EQ(f.u32(r + 4 * i), c.record[i]) << c.name << " +" << 4 * i;
        const auto test = f.run(0x434F60, r, {});
        EXPECT_EQ(test.eax, 1u) << c.name;
        EXPECT_EQ(test.edx, 0xFFFFFFFFu) << c.name;
    }
    // +28 is record word 7, which the builder set to 0xFFFFFFFF in each row. The test returns that
    // word in edx and whether it is 0xFFFFFFFF in eax, so any other value must give 0.
    f.put32(r + 28, 5);
    const auto test = f.run(0x434F60, r, {});
    EXPECT_EQ(test.eax, 0u);
    EXPECT_EQ(test.edx, 5u);
}

TEST_F(LanQueryTest, SessionDestructorBodyStoresTheSessionClass) {
    const u32 s = f.bump(32);
    // Distinct values in all eight words, so a write to any word but the first, or a swap of two,
    // would show.
    for (u32 i = 0; i < 8; ++i) f.put32(s + 4 * i, 0x1000 + i);
    f.put32(s, 0x627BC8);
    f.registers.edx = 0x11;
    f.registers.esi = 0x22;
    // The session goes in as eax and not as ecx. The body changes the class word and nothing else:
    // eax, ecx and edx come back as they went in, so code around it may rely on them.
    const auto r = f.run(0x435B60, 0x33, {}, s);
    EXPECT_EQ(f.u32(s), 0x627C08u);
    for (u32 i = 1; i < 8; ++i) EXPECT_EQ(f.u32(s + 4 * i), 0x1000 + i);
    EXPECT_EQ(r.eax, s);
    EXPECT_EQ(r.ecx, 0x33u);
    EXPECT_EQ(r.edx, 0x11u);
    EXPECT_EQ(r.removed, 0u);
}

}  // namespace
}  // namespace velora::test::lan_query_tests
