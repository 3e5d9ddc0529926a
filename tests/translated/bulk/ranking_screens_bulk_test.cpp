// The rankings screens' game routines: list and row teardown, the deleting
// destructors, record requests, online fills, the sub-board reload, the
// ghost cursor restore, the mode choice, the prompt updates and the scroll.
#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;

constexpr std::uint32_t kBoardList = kScreen + 0x33C, kGhostList = kScreen + 0x298;
constexpr std::uint32_t kShown = 0x130A4, kRow = 0x144C, kTextVtable = 0x5C18A0, kBaseVtable = 0x5C18C8;
// The record request's operation word: set when a request goes out.
constexpr std::uint32_t kRequest = 0x98A708, kRequestOperation = kRequest + 20, kUnset = 0x99;
// The record manager's last page word, the word after it and the page direction byte.
constexpr std::uint32_t kLastPage = kRecordManager + 0x13D28, kAfterLastPage = kRecordManager + 0x13D2C,
                        kDirection = kRecordManager + 0x13D36;

struct Entry {
    std::uint32_t table, kind, first, count;
    bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Entry& e) {
    return o << "{" << e.table << ", " << e.kind << ", " << static_cast<std::int32_t>(e.first) << ", "
             << static_cast<std::int32_t>(e.count) << "}";
}

class RankingScreensBulk : public ScreensRig {
protected:
    void SetUp() override {
        ScreensRig::SetUp();
        f.image32(0x59DCCC, {f32(36.0f)});
        f.image32(0x5E7830, {f32(99.0f)});
    }
    std::vector<Entry> queued() const {
        std::vector<Entry> out;
        for (std::uint32_t i = 0; i < f.u32(kQueued); ++i) {
            const std::uint32_t e = kQueue + 20 * i;
            out.push_back({f.u32(e), f.u32(e + 4), f.u32(e + 12), f.u32(e + 16)});
        }
        return out;
    }
    // No entry queued, the slots over a pattern so that every word and
    // done byte an entry writes shows.
    void empty_queue() {
        for (std::uint32_t i = 0; i < 20 * 15; ++i) f.put8(kQueue + i, 0xA5);
        f.put32(kQueued, 0);
    }
    // The queue's writes: each entry's words and done byte, the first taken
    // by the send, and the count.
    static void state_queue(test_support::GuestWrites& w, const std::vector<Entry>& entries) {
        for (std::uint32_t i = 0; i < entries.size(); ++i) {
            const std::uint32_t e = kQueue + 20 * i;
            w.u32(e, entries[i].table).u32(e + 4, entries[i].kind).u8(e + 8, i == 0 ? 1 : 0);
            w.u32(e + 12, entries[i].first).u32(e + 16, entries[i].count);
        }
        if (!entries.empty()) w.u32(kQueued, static_cast<std::uint32_t>(entries.size()));
    }
    // The send of the first entry: the record request's operation words by
    // its kind (operation, table, key low and high, start, count) and the
    // manager's page words (a page of kind 4 keeps the word after the last
    // page and sets the direction; the others clear both words). Stated
    // against the words after the call: a request may hold a word already.
    static void state_send(test_support::StatedWrites& w, const Entry& e) {
        const std::uint32_t operation[] = {3, 3, 4, 1, 6};
        const std::uint32_t start = e.kind == 0 ? 1 : e.kind >= 3 ? 0 : e.first;
        w.u32(kRequest + 20, operation[e.kind]);
        w.u32(kRequest + 868, e.table);
        w.u32(kRequest + 56, 0);
        w.u32(kRequest + 60, 0);
        w.u32(kRequest + 872, start);
        w.u32(kRequest + 876, e.kind == 0 ? 1 : e.count);
        if (e.kind == 4) {
            w.u32(kLastPage, e.first);
            w.writes().u8(kDirection, 0);
        } else {
            w.u32(kLastPage, 0);
            w.u32(kAfterLastPage, 0);
        }
    }
    // The table number the set's own routine gives (a per-row request's).
    std::uint32_t table(std::uint32_t flag, std::uint32_t mode, std::uint32_t group_flag, std::uint32_t row,
                        std::uint32_t selector, std::uint32_t index) {
        const std::uint32_t g = f.run(0x48F990, 0x659930, {mode, group_flag}).eax;
        return f.run(0x493C10, kRecordManager, {flag, g, row, selector, index, 0}).eax;
    }
    std::uint32_t highlight(std::uint32_t list, std::int32_t n) const {
        return f.u32(list + kShown + static_cast<std::uint32_t>(n) * kRow + 0x34);
    }
    // A row the list scroll placed at `y`: both corners at the row x (99)
    // and depth 0, the four words after them cleared, the word +0x30 set,
    // and shown or not. Stated against the row's bytes after the call, as a
    // scroll of no amount writes y as it was.
    void scrolled_row(test_support::StatedWrites& w, std::uint32_t row, float y, bool shown) const {
        const std::pair<std::uint32_t, std::uint32_t> words[] = {
            {0x0C, f32(99.0f)}, {0x10, f32(y)}, {0x14, f32(0.0f)}, {0x18, f32(99.0f)}, {0x1C, f32(y)}, {0x20, 0},
            {0x24, 0},          {0x28, 0},      {0x2C, 0},         {0x30, 1},          {0x04, shown ? 1u : 0u}};
        for (const auto& [o, v] : words) w.u32(row + o, v);
    }
    // A row's placement words and visible word over a pattern, so that each
    // of the scroll's writes shows, and a write one word past them too.
    void pattern_row(std::uint32_t row, float y) {
        f.put32(row + 4, 0x5A);
        for (std::uint32_t o = 0x0C; o <= 0x34; o += 4) f.put32(row + o, 0x5A5A5A5A);
        f.put32(row + 0x10, f32(y));
    }
};

// ---- Teardown ---------------------------------------------------------------------

TEST_F(RankingScreensBulk, ListDestructorTearsDownAllThirtyRows) {
    const std::uint32_t list = kScreen;
    for (std::uint32_t r = 0; r < 30; ++r) {
        const std::uint32_t row = list + (r < 15 ? 0x30 : kShown) + (r % 15) * kRow;
        for (std::uint32_t t : {0x68u, 0x4F4u, 0x980u}) f.put32(row + t, kTextVtable);
    }
    f.put32(list + 0x261C0, kTextVtable);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4CAE00, list, {});
    // The list's own text only: the rows are the element routine's.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(list + 0x261C0, kBaseVtable)));
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(kTib), kEndOfChain);
    expect_log({{0x58165D, kAnyEcx, {list + 0x26670, 140, 15, 0x49A650}},
                {0x465250, list + 0x26120, {}},
                {0x58165D, kAnyEcx, {list + kShown, kRow, 15, 0x4CA300}},
                {0x58165D, kAnyEcx, {list + 0x30, kRow, 15, 0x4CA300}}});
    // The traffic runtime's iterator answers in a race: run the element
    // routine through the set over each array, the last element first.
    std::vector<PcRaceCall> arrays;
    for (const PcRaceCall& c : f.calls)
        if (c.address == 0x58165D && c.args[3] == 0x4CA300) arrays.push_back(c);
    f.calls.clear();
    const auto rows_diff = test_support::GuestDiff::writable(f.memory);
    for (const PcRaceCall& c : arrays)
        for (std::uint32_t i = c.args[2]; i-- > 0;) f.run(c.args[3], c.args[0] + c.args[1] * i, {});
    EXPECT_EQ(only(0x465250, 0).size(), 300u);
    // Every row's three texts, and nothing else.
    test_support::GuestWrites texts;
    for (std::uint32_t n = 0; n < 30; ++n) {
        const std::uint32_t row = list + (n < 15 ? 0x30 : kShown) + (n % 15) * kRow;
        for (std::uint32_t t : {0x68u, 0x4F4u, 0x980u}) texts.u32(row + t, kBaseVtable);
    }
    EXPECT_TRUE(rows_diff.wrote(texts));
    // The last element first: the first reset is the last shown row's +0x13AC.
    EXPECT_EQ(f.calls.front().ecx, list + kShown + 14 * kRow + 0x13AC);
}

TEST_F(RankingScreensBulk, RowDestructorResetsEveryResourceHighestFirst) {
    const std::uint32_t row = kScreen + 0x100;
    for (std::uint32_t t : {0x68u, 0x4F4u, 0x980u}) f.put32(row + t, kTextVtable);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4CA300, row, {});
    std::vector<Logged> want;
    for (std::uint32_t i = 10; i-- > 0;) want.push_back({0x465250, row + 0xE0C + 0xA0 * i, {}});
    expect_log(want);
    // The three texts' base class words, and nothing else of the row.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(row + 0x980, kBaseVtable)
                               .u32(row + 0x4F4, kBaseVtable)
                               .u32(row + 0x68, kBaseVtable)));
}

TEST_F(RankingScreensBulk, DeletingDestructorsRunTheirClassDestructor) {
    const struct {
        std::uint32_t routine, destructor;
    } pairs[] = {{0x4CB460, 0x4CAEB0}, {0x4CD120, 0x4CCAF0}, {0x4CE210, 0x4CDEA0},
                 {0x4CECC0, 0x4CE830}, {0x4D06B0, 0x4D00D0}};
    // The screen's own class word, so that a destructor writing it shows:
    // the class destructors are the stand-ins', the deleting ones write nothing.
    f.put32(kScreen, 0x5CA5A5);
    for (const auto& p : pairs) {
        for (std::uint32_t flags : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << std::hex << p.routine << " flags " << flags);
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(p.routine, kScreen, {flags});
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
            EXPECT_EQ(r.eax, kScreen);
            EXPECT_EQ(r.removed, 4u);
            std::vector<Logged> want = {{p.destructor, kScreen, {}}};
            if (flags & 1) want.push_back({0x5801A7, kAnyEcx, {kScreen}});
            expect_log(want);
        }
    }
}

// ---- Record requests ----------------------------------------------------------------

TEST_F(RankingScreensBulk, BoardRequestsByModeAndItem) {
    const std::uint32_t kSelector = 1, kOffset = 20, kCount = 10;
    struct Case {
        std::uint32_t routine, mode, item, board_mode, table_set;
        std::uint32_t rows, kind, cursor;
        bool pages;
        std::uint32_t page_kind, page_table;
    };
    const Case cases[] = {
        {0x4CA400, 4, 0, 0, 0, 6, 6, 0x77, false, 0, 0},  // mode 4: six per-row requests
        {0x4CA400, 2, 1, 0, 0, 5, 5, 0x77, false, 0, 0},  // mode 2: five
        {0x4CA400, 1, 0, 0, 0, 6, 6, 5, false, 0, 0},
        {0x4CA400, 1, 2, 5, 0, 5, 1, 4, true, 4, 6},
        {0x4CA400, 2, 3, 6, 0, 5, 5, 0x77, true, 3, 12},
        {0x4CA400, 2, 2, 0, 0, 5, 5, 0x77, true, 1, 6},
        {0x4CA400, 2, 2, 4, 0, 5, 5, 0x77, true, 2, 6},
        {0x4CA400, 1, 2, 2, 0, 5, 1, 4, true, 0, 0},      // board mode 2: nothing queued
        {0x4CC170, 1, 0, 0, 1, 6, 6, 5, false, 0, 0},     // the alternative table set
        {0x4CC170, 4, 1, 0, 0, 6, 6, 0x77, false, 0, 0},
        {0x4CC170, 1, 2, 2, 0, 5, 1, 4, true, 1, 6},      // always kind 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.routine << std::dec << " mode " << c.mode << " item "
                                        << c.item << " board mode " << c.board_mode);
        const bool sub = c.routine == 0x4CC170;
        const std::uint32_t cursor = sub ? 0x69012C : 0x68FA84;
        empty_queue();
        f.put32(kMenuWord, (c.mode << 5) | 0x13);
        f.put32(kScreen + 0xEC, c.item);
        f.put8(kBoardList + 0x2611D, static_cast<std::uint8_t>(c.board_mode));
        f.put8(0x84B0F6, static_cast<std::uint8_t>(c.table_set));
        f.put32(0x68FA84, 0x77);
        f.put32(0x69012C, 0x77);
        f.put32(kScreen + 0x271E0, 0xA5A5A500);  // so a store past the sent byte shows
        f.put32(0x7D68D8, 0);
        f.put8(kDirection, 0x55);
        std::vector<Entry> want;
        if (!c.pages)
            for (std::uint32_t r = 0; r < c.rows; ++r)
                want.push_back({table(c.table_set ? 0 : 1, c.mode, c.table_set, r, kSelector, 0xFFFFFFFF), 0,
                                0xFFFFFFFF, 0xFFFFFFFF});
        else if (c.page_kind != 0)
            want.push_back({c.page_table, c.page_kind, kOffset + 1, kCount});
        f.put32(kRequestOperation, kUnset);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, kScreen, {kSelector, kOffset, kCount});
        EXPECT_EQ(r.removed, 12u);
        EXPECT_EQ(queued(), want);
        // The whole difference: the entries queued and the first sent, the
        // row count and layout, the screen's own cursor row, the request
        // marked sent and the lobby state; the other screen's cursor kept.
        test_support::StatedWrites w(f.memory, diff);
        if (!want.empty()) state_send(w, want[0]);
        w.u32(kScreen + 0x27F90, c.rows);
        w.u32(kScreen + 0x27F98, c.rows);
        if (c.cursor != 0x77) w.u32(cursor, c.cursor);
        state_queue(w.writes(), want);
        w.writes().u8(kScreen + 0x271E0, 1).u32(0x7D68D8, 28);
        EXPECT_TRUE(diff.wrote(w.writes()));
        const std::vector<Logged> head = {{0x4940D0, kRecordManager, {}}, {0x51C600, kBoardList, {}}};
        std::vector<Logged> got = log(head);
        got.resize(2);
        EXPECT_EQ(got, head);
        EXPECT_EQ(only(0x51C440, 2), (std::vector<Logged>{{0x51C440, kBoardList, {c.kind, 0}}}));
        // The send: the record request set up when any is pending.
        EXPECT_EQ(f.u32(kRequestOperation) != kUnset, !want.empty());
    }
}

TEST_F(RankingScreensBulk, GhostRequestFillsTheQueueAndEndsInTheSend) {
    for (std::uint32_t item : {1u, 0u}) {
        SCOPED_TRACE(item);
        empty_queue();
        f.put32(kMenuWord, (2u << 5) | 2);  // mode 2, sub-selection 2
        f.put32(kScreen + 0xEC, item);
        f.put32(kScreen + 0x27140, 0xA5A5A500);  // so a store past the sent byte shows
        f.put32(0x7D68D8, 0);
        f.put8(kDirection, 0x55);
        std::vector<Entry> want;
        for (std::uint32_t r = 0; r < (item ? 15u : 6u); ++r)
            want.push_back({item ? table(1, 2, 0, 0, 2, r) : table(1, 2, 0, r, 2, 0xFFFFFFFF), 0, 0xFFFFFFFF,
                            0xFFFFFFFF});
        f.put32(kRequestOperation, kUnset);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4CE230, kScreen, {});
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(queued(), want);
        // The whole difference: the entries and the first sent, the ghost
        // request marked sent and the lobby state.
        test_support::StatedWrites w(f.memory, diff);
        state_send(w, want[0]);
        state_queue(w.writes(), want);
        w.writes().u8(kScreen + 0x27140, 1).u32(0x7D68D8, 28);
        EXPECT_TRUE(diff.wrote(w.writes()));
        EXPECT_TRUE(only(0x51C600, 0).empty());  // the list is neither released nor reset
        EXPECT_TRUE(only(0x51C440, 0).empty());
    }
}

// ---- Online fills and the reload -------------------------------------------------------

TEST_F(RankingScreensBulk, BoardOnlineFillWritesRanksAndTakesTheTopRank) {
    // The ranks as received (7 on), with every byte set, so a narrow store of
    // a rank shows.
    constexpr std::uint32_t kReceived = 0xA5A5A500;
    const struct {
        std::uint32_t mode, item, board_mode, arrived, result;
        std::uint32_t kind, word10;
        bool ranks, printed;
        std::uint32_t top_after;
    } cases[] = {
        {1, 2, 5, 1, 0, 6, 0, true, true, 10},            // top rank = record 0's rank (11) - 1
        {1, 2, 5, 1, 0xFFFFFFFF, 6, 0, true, true, 0},    // no result: from rank 1
        {1, 2, 4, 0, 0, 6, 0, false, true, 10},
        {2, 2, 5, 1, 0, 1, 1, false, true, (kReceived | 7) - 1},  // record 0 keeps its rank
        {1, 1, 5, 1, 0, 1, 1, false, false, 10},          // item 1: nothing printed, top kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " item " << c.item << " board " << c.board_mode);
        f.calls.clear();
        f.put32(kMenuWord, c.mode << 5);
        f.put32(kScreen + 0xEC, c.item);
        f.put32(kScreen + 0x34, 10);
        f.put32(kScreen + 0x27F90, 5);
        f.put8(kBoardList + 0x2611D, static_cast<std::uint8_t>(c.board_mode));
        for (std::uint32_t r = 0; r < 5; ++r) f.put32(kRecordManager + 0x40 * r, kReceived | (7 + r));
        f.put32(kRecordManager + 0x14, c.result);
        f.put8(0x672DF8, static_cast<std::uint8_t>(c.arrived));
        f.put32(0x672E00, 1234);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4CA5E0, kScreen, {});
        // The ranks from the top rank on, the top rank taken from the first
        // record, and the arrival byte cleared once the total is printed.
        test_support::GuestWrites writes;
        if (c.ranks)
            for (std::uint32_t r = 0; r < 5; ++r) writes.u32(kRecordManager + 0x40 * r, 11 + r);
        if (c.top_after != 10) writes.u32(kScreen + 0x34, c.top_after);
        if (c.printed && c.arrived != 0) writes.u8(0x672DF8, 0);
        EXPECT_TRUE(diff.wrote(writes));
        std::vector<Logged> rows;
        for (std::uint32_t r = 0; r < 5; ++r) rows.push_back({0x51E140, kBoardList, {c.kind, r, 0, 0, 0, 0, 1, r, 0, 1, c.word10, 5}});
        EXPECT_EQ(only(0x51E140, 12), rows);
        EXPECT_EQ(only(0x51F280, 3), (std::vector<Logged>{{0x51F280, kBoardList, {0, 0, 1}}}));
        if (c.printed) {
            const auto prints = only(0x48EE80, 3);
            ASSERT_EQ(prints.size(), 1u);
            EXPECT_EQ(prints[0].args, (std::vector<std::uint32_t>{kBoardList + 0x261C0, 0x7000000u + 835, 1234}));
            EXPECT_EQ(only(kLookup, 1).at(0).args, (std::vector<std::uint32_t>{835}));
        }
        else
            EXPECT_TRUE(only(0x48EE80, 0).empty());
    }
}

TEST_F(RankingScreensBulk, SubBoardGhostAndCourseFills) {
    // Records as received and a top rank, so that a fill writing either shows.
    for (std::uint32_t r = 0; r < 6; ++r) f.put32(kRecordManager + 0x40 * r, 0xA5A5A500 | r);
    f.put32(kScreen + 0x34, 0x33);
    f.put32(kScreen + 0x2713C, 0x44);
    f.put32(kScreen + 0x27F90, 6);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4CC330, kScreen, {});
    // The rows are the list's stand-ins: the fill writes nothing itself.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    auto rows = only(0x51E140, 12);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[5].args, (std::vector<std::uint32_t>{1, 5, 0, 0, 0, 0, 1, 5, 0, 1, 1, 6}));
    EXPECT_EQ(only(0x51F280, 3).at(0).args, (std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_TRUE(only(0x48EE80, 0).empty());

    for (std::uint32_t item : {3u, 0u}) {
        f.calls.clear();
        f.put32(kScreen + 0xEC, item);
        diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4CE340, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        rows = only(0x51E140, 12);
        const std::uint32_t n = item ? 15 : 6;
        ASSERT_EQ(rows.size(), n);
        EXPECT_EQ(rows.back().ecx, kGhostList);
        EXPECT_EQ(rows.back().args, (std::vector<std::uint32_t>{item ? 2u : 1u, n - 1, 0, 0, 0, 0, 1, n - 1, 0, 1, 1, n}));
        EXPECT_EQ(only(0x51F280, 3).at(0).ecx, kGhostList);
    }

    // Course rankings: five rows of kind 6 from the top rank; ranks never rewritten.
    f.calls.clear();
    const std::uint32_t list = kScreen + 0x3DC;
    f.put32(kScreen + 0x27280, 40);
    f.put8(list + 0x2611D, 5);
    f.put32(kRecordManager, 41);
    f.put32(kRecordManager + 0x14, 3);
    f.put8(0x672DF8, 1);
    f.put32(0x672E00, 77);
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4CFA70, kScreen, {});
    // Only the arrival byte, cleared once the total is printed: the ranks
    // and the top rank stay as received.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x672DF8, 0)));
    rows = only(0x51E140, 12);
    ASSERT_EQ(rows.size(), 5u);
    for (std::uint32_t k = 0; k < 5; ++k)
        EXPECT_EQ(rows[k], (Logged{0x51E140, list, {6, 40 + k, 0, 0, 0, 0, 1, k, 0, 1, 0, 0xFFFFFFFF}}));
    EXPECT_EQ(only(0x48EE80, 3).at(0).args, (std::vector<std::uint32_t>{list + 0x261C0, 0x7000000u + 835, 77}));
}

TEST_F(RankingScreensBulk, SubBoardReloadByBoardMode) {
    for (std::uint32_t mode : {0u, 2u, 5u}) {
        SCOPED_TRACE(mode);
        f.calls.clear();
        empty_queue();
        f.put8(kScreen + 0x271E0, 1);
        f.put32(kScreen + 0x34, 9);
        f.put32(kScreen + 0x330, 0xA5A5A507);  // so a store past the cursor byte shows
        f.put32(kScreen + 0x27F98, 5);
        f.put32(kScreen + 0xEC, 2);
        f.put32(kMenuWord, 1u << 5);
        f.put8(kBoardList + 0x2611D, static_cast<std::uint8_t>(mode));
        f.put32(kScreen + 0x27F90, 0x66);
        f.put32(0x69012C, 0x77);
        f.put32(0x7D68D8, 0);
        f.put8(kDirection, 0x55);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4CC540, kScreen, {});
        // The whole difference: the top rank and the cursor cleared; board
        // mode 0 asks the first five entries again (the sub-board request's
        // writes: the row count, its cursor row, the entry sent, the request
        // marked sent anew and the lobby state), the other modes leave the
        // request unsent.
        test_support::StatedWrites w(f.memory, diff);
        w.writes().u32(kScreen + 0x34, 0).u8(kScreen + 0x330, 0);
        if (mode == 0) {
            const Entry first{6, 1, 1, 5};
            state_send(w, first);
            w.u32(kScreen + 0x27F98, 5);
            state_queue(w.writes(), {first});
            w.writes().u32(kScreen + 0x27F90, 5).u32(0x69012C, 4).u32(0x7D68D8, 28);
        } else {
            w.writes().u8(kScreen + 0x271E0, 0);
        }
        EXPECT_TRUE(diff.wrote(w.writes()));
        const std::vector<Logged> head = {{0x48EE80, kAnyEcx, {kScreen + 0x271E4, 0x6255D5}},
                                          {0x435FF0, 0x98A708, {}},
                                          {0x51C600, kBoardList, {}},
                                          {0x51C440, kBoardList, {5, 0}}};
        auto got = log(head);
        got.resize(std::min(got.size(), head.size()));
        EXPECT_EQ(got, head);
        if (mode == 0) {
            EXPECT_EQ(queued(), (std::vector<Entry>{{6, 1, 1, 5}}));  // the first five entries
            EXPECT_EQ(f.u8(kScreen + 0x271E0), 1u);
        } else {
            EXPECT_TRUE(queued().empty());
            EXPECT_EQ(f.u8(kScreen + 0x271E0), 0u);
        }
        EXPECT_EQ(only(0x4CC410, 0).size(), mode == 2 ? 1u : 0u);
        if (mode == 2) { EXPECT_EQ(only(0x51F280, 3).at(0).args, (std::vector<std::uint32_t>{2, 0, 0})); }
        if (mode == 5) { EXPECT_EQ(f.calls.size(), 4u); }
    }
}

// ---- Cursor restore, mode menu, prompts ----------------------------------------------------

TEST_F(RankingScreensBulk, GhostCursorRestoreCases) {
    struct Case {
        const char* what;
        std::uint32_t second, network, mode, state, old_kind, kind;
        std::int32_t top, row;
        // After; state 0xEE: not looked at.
        std::uint32_t state_after, edge_after, top_after, row_word;
        std::int32_t lit;  // the highlighted row, -99 none
        bool scrolled;
    };
    const Case cases[] = {
        {"network, first path", 0, 1, 0, 5, 1, 1, 3, 2, 0, 0, 0x88, 5, -99, false},
        {"board mode 4", 0, 0, 4, 5, 1, 1, 3, 2, 5, 9, 0x88, 0x77, -99, false},
        {"second path, old 1, kind 1, state 1", 1, 0, 0, 1, 1, 1, 3, 2, 1, 1, 3, 5, -99, true},
        {"old 1, kind 5, state 7", 1, 0, 0, 7, 1, 5, 8, 3, 5, 9, 0, 0, 0, false},
        {"old 6, kind 5, row 5", 1, 0, 3, 5, 6, 5, 2, 5, 1, 9, 2, 4, 6, false},
        {"old 6, kind 1", 1, 0, 3, 5, 6, 1, 2, 5, 0, 0, 0x88, 0x77, -99, false},
        {"old 1, kind 6", 1, 0, 0, 5, 1, 6, 2, 5, 0, 0, 0x88, 0x77, -99, false},
        {"top + row = 15", 0, 0, 0, 5, 6, 1, 10, 5, 5, 9, 10, 5, 15, false},
        {"top + row = 16", 0, 0, 0, 5, 6, 1, 10, 6, 5, 9, 10, 6, -99, false},
        {"first path, old 1, state 7", 0, 0, 3, 7, 1, 1, 4, 4, 7, 2, 4, 0, -99, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        for (std::int32_t n = -1; n <= 16; ++n) f.put32(kGhostList + kShown + static_cast<std::uint32_t>(n) * kRow + 0x34, 0);
        f.put8(0x7D68BC, static_cast<std::uint8_t>(c.network));
        f.put8(kGhostList + 0x2611D, static_cast<std::uint8_t>(c.mode));
        f.put8(kGhostList + 0x2611C, 9);
        f.put8(kScreen + 0x34, static_cast<std::uint8_t>(c.state));
        f.put32(kGhostList + 0x2664C, c.kind);
        f.put32(kScreen + 0x2713C, 0x88);
        f.put32(0x690E7C, 0x77);
        // One row in use, its words over a pattern, so that a scroll shows.
        f.put32(kGhostList, 1);
        pattern_row(kGhostList + kShown, 500.0f);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4CE5A0, kScreen,
                             {c.second | 0xAB00, static_cast<std::uint32_t>(c.top), static_cast<std::uint32_t>(c.row),
                              c.old_kind});
        EXPECT_EQ(r.removed, 16u);
        // The whole difference: the cursor's state, edge, top rank and row
        // where they move, the one highlighted row, and the row the scroll
        // placed (the window from the top rank).
        test_support::StatedWrites w(f.memory, diff);
        if (c.scrolled)
            scrolled_row(w, kGhostList + kShown, 500.0f - 36.0f * static_cast<float>(c.top), c.top <= 0 && 0 < c.top + 5);
        if (c.state_after != c.state) w.writes().u8(kScreen + 0x34, static_cast<std::uint8_t>(c.state_after));
        if (c.edge_after != 9) w.writes().u8(kGhostList + 0x2611C, static_cast<std::uint8_t>(c.edge_after));
        if (c.top_after != 0x88) w.writes().u32(kScreen + 0x2713C, c.top_after);
        if (c.row_word != 0x77) w.writes().u32(0x690E7C, c.row_word);
        if (c.lit != -99) w.writes().u32(kGhostList + kShown + static_cast<std::uint32_t>(c.lit) * kRow + 0x34, 1);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
}

TEST_F(RankingScreensBulk, ModeMenuStoresTheOneHotMode) {
    const struct {
        std::int32_t item;
        std::uint32_t bits, flag;
    } cases[] = {{0, 1, 0}, {1, 2, 0}, {2, 4, 1}, {3, 99, 99}, {-1, 99, 99}};
    for (std::uint32_t a = 0x84B20E; a < 0x84B211; ++a) f.put8(a, 0xA5);  // so a store past the flag byte shows
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        f.put32(kMenuWord, 0xA5A5A51F | (3u << 5));
        f.put8(0x84B20D, 0x55);
        f.put32(kScreen + 0xE8, static_cast<std::uint32_t>(c.item));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4CDD70, kScreen, {});
        // An item outside 0 to 2 writes nothing.
        test_support::GuestWrites writes;
        if (c.bits != 99)
            writes.u32(kMenuWord, (0xA5A5A51Fu & ~0xE0u) | (c.bits << 5)).u8(0x84B20D, static_cast<std::uint8_t>(c.flag));
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST_F(RankingScreensBulk, PromptUpdatesFollowTheHighlightOnce) {
    const std::vector<std::uint32_t> kRowSet = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662};
    const std::vector<std::uint32_t> kIdleSet = {4, 661, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662};
    for (const auto& [routine, first, latch] : {std::tuple{0x4CE7A0u, 0x13370u, 0x291u}, std::tuple{0x4D0040u, 0x134B4u, 0x3D2u}}) {
        SCOPED_TRACE(testing::Message() << std::hex << routine);
        f.put8(0x7D68BC, 0);
        f.put8(kScreen + latch, 0);
        for (std::uint32_t a = 1; a < 4; ++a) f.put8(kScreen + latch + a, 0xA5);  // so a store past the latch shows
        std::uint8_t latched = 0;
        const struct {
            std::int32_t lit;  // -1 none
            std::uint8_t network;
            std::vector<std::uint32_t> set;
            std::uint8_t latch_after;
        } steps[] = {{3, 0, kRowSet, 1}, {3, 0, {}, 1}, {-1, 0, kIdleSet, 0}, {-1, 0, {}, 0},
                     {10, 0, {}, 0},  // rows 10 to 14 are not looked at
                     {9, 1, {}, 0}};  // nothing while the network is available
        for (const auto& s : steps) {
            f.calls.clear();
            for (std::uint32_t i = 0; i < 15; ++i) f.put32(kScreen + first + i * kRow, static_cast<std::int32_t>(i) == s.lit);
            f.put8(0x7D68BC, s.network);
            const auto diff = test_support::GuestDiff::writable(f.memory);
            f.run(routine, kScreen, {});
            // The latch moves with the prompts, and nothing else is written.
            test_support::GuestWrites writes;
            if (s.latch_after != latched) writes.u8(kScreen + latch, s.latch_after);
            EXPECT_TRUE(diff.wrote(writes)) << s.lit;
            latched = s.latch_after;
            const auto prompts = only(0x440EA0, 8);
            if (s.set.empty())
                EXPECT_TRUE(prompts.empty()) << s.lit;
            else
                EXPECT_EQ(prompts, (std::vector<Logged>{{0x440EA0, kOwner, s.set}})) << s.lit;
        }
    }
}

// ---- Scroll and row hide ------------------------------------------------------------------

TEST_F(RankingScreensBulk, ScrollMovesTheRowsAndHidesThoseOutsideTheWindow) {
    const std::uint32_t list = kScreen;
    const struct {
        std::uint32_t rows, six, first;
        std::int32_t amount;
        float shift;
    } cases[] = {{10, 0, 8, 2, 72.0f}, {10, 1, 0, 0, 0.0f}, {7, 0, 2, -1, -36.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << " amount " << c.amount);
        f.calls.clear();
        f.put32(list, c.rows);
        f.put8(list + 0x2666C, static_cast<std::uint8_t>(c.six));
        for (std::uint32_t n = 0; n < 15; ++n) pattern_row(list + kShown + n * kRow, 100.0f + 36.0f * static_cast<float>(n));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x51CB70, list, {c.first, static_cast<std::uint32_t>(c.amount)});
        EXPECT_EQ(r.eax, c.rows);
        EXPECT_EQ(r.removed, 8u);
        const std::uint32_t window = c.six ? 6 : 5;
        // The whole difference: each row in use placed, shown or hidden;
        // the rows beyond them untouched.
        test_support::StatedWrites w(f.memory, diff);
        std::vector<Logged> hides;
        for (std::uint32_t n = 0; n < c.rows; ++n) {
            const std::uint32_t row = list + kShown + n * kRow;
            const bool shown = n >= c.first && n < c.first + window;
            scrolled_row(w, row, 100.0f + 36.0f * static_cast<float>(n) - c.shift, shown);
            if (!shown)
                for (std::uint32_t o : {0xE0Cu, 0xF4Cu, 0xFECu, 0x108Cu, 0x112Cu, 0x11CCu, 0x126Cu, 0x130Cu, 0x13ACu})
                    hides.push_back({0x465250, row + o, {}});
        }
        expect_log(hides);
        EXPECT_TRUE(diff.wrote(w.writes()));
    }
    // No rows in use: nothing is touched.
    f.calls.clear();
    f.put32(list, 0);
    f.put32(list + kShown + 0x10, 0x1234);
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x51CB70, list, {0, 3}).eax, 0u);
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
    expect_log({});
}

TEST_F(RankingScreensBulk, RowHideResetsNineResourcesButTheSecond) {
    const std::uint32_t row = kScreen + 0x2000;
    pattern_row(row, 100.0f);  // a hide that touched the row's own words would show
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x51C310, row, {}, 1);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // the resets are the stand-in's
    EXPECT_EQ(r.removed, 0u);
    std::vector<Logged> want;
    for (std::uint32_t o : {0xE0Cu, 0xF4Cu, 0xFECu, 0x108Cu, 0x112Cu, 0x11CCu, 0x126Cu, 0x130Cu, 0x13ACu})
        want.push_back({0x465250, row + o, {}});
    expect_log(want);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
