// The LAN rating record (and its grading against the native rating step),
// the ranking selector's display, finish and delete, the rankings list
// board's page request and result rows, the interlude and the retire
// overlay, as the game's routines over synthetic guest objects.
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

#include "runtime/event_metadata.h"
#include "runtime/licence_rating.h"
#include "runtime/object_records.h"
#include "screens_bulk_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace screens_rig;
using u32 = std::uint32_t;

constexpr u32 kFree = 0x5801A7, kUiReset = 0x465250, kUiConfigure = 0x465860, kUiTick = 0x4659F0;

class Screens4Bulk : public ScreensRig {
protected:
    std::vector<std::vector<u32>> configures(u32 resource) const {
        std::vector<std::vector<u32>> out;
        for (const Logged& l : only(kUiConfigure, 11))
            if (l.ecx == resource) out.push_back(l.args);
        return out;
    }
    // The calls to the UI resource routines, as (routine, resource offset) in turn.
    std::vector<std::pair<u32, u32>> ui_calls() const {
        std::vector<std::pair<u32, u32>> out;
        for (const PcRaceCall& c : f.calls)
            if (c.address >= 0x465160 && c.address <= 0x4659F0) out.push_back({c.address, c.ecx - kScreen});
        return out;
    }
    float rf(u32 a) const { return std::bit_cast<float>(f.u32(a)); }
    void putf(u32 a, float v) { f.put32(a, std::bit_cast<u32>(v)); }
};

// A teardown's writes: the base table on each object whose destructor runs.
test_support::GuestWrites base_tables(std::initializer_list<u32> objects) {
    test_support::GuestWrites w;
    for (u32 at : objects) w.u32(at, 0x5C18C8);
    return w;
}

// ---- LAN rating record ------------------------------------------------------------------

constexpr u32 kThresholds = 0x5CED30, kFirstLimit = 0x5CEDF4, kSecondLimit = 0x5CEDF0, kStartOffset = 0x5CEDF8,
              kFirstFactor = 0x5B0424, kSecondFactor = 0x5B4440, kThirdFactor = 0x5B018C, kGradeWords = 0x6A4080;
constexpr u32 kRecord = kScreen + 0x100;

class RatingBulk : public Screens4Bulk {
protected:
    u32 owner_state = 1;
    std::array<std::uint8_t, 96> kept{};
    void SetUp() override {
        Screens4Bulk::SetUp();
        // The image's thresholds as the native table holds them once copied
        // in: rising, 100 apart from 50.
        kept = platform::RatingThresholds4eee60;
        for (u32 g = 0; g < 24; ++g) {
            const float t = 50.0f + 100.0f * static_cast<float>(g);
            std::memcpy(platform::RatingThresholds4eee60.data() + 4 * g, &t, 4);
        }
        f.block(0x5CE000, 0x1000);
        f.block(0x5B0000, 0x5000);
        f.block(0x6A4000, 0x1000);
        // The native rating step's thresholds, so that both grade alike.
        std::vector<std::uint8_t> thresholds(platform::RatingThresholds4eee60.begin(),
                                             platform::RatingThresholds4eee60.end());
        f.write(kThresholds, thresholds);
        putf(kFirstLimit, threshold(8));
        putf(kSecondLimit, threshold(16));
        putf(kFirstFactor, 32.0f);
        putf(kSecondFactor, 16.0f);
        putf(kThirdFactor, 8.0f);
        putf(kStartOffset, 1.0f);
        for (u32 g = 0; g < 25; ++g) f.put32(kGradeWords - 4 + 4 * g, 0x6A0000 + g);
        f.stand_in(0x564C90, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kOwner);
            return owner_state;
        });
        f.stand_in(0x4EE850, 0);
    }
    void TearDown() override { platform::RatingThresholds4eee60 = kept; }
    float threshold(u32 g) const {
        float t;
        std::memcpy(&t, platform::RatingThresholds4eee60.data() + 4 * g, 4);
        return t;
    }
    void record(float rating, u32 count, u32 grade) {
        putf(kRecord, rating);
        f.put32(kRecord + 4, count);
        f.put32(kRecord + 8, grade);
    }
};

TEST_F(RatingBulk, NewAndSetRecordsStartJustBelowTheirGrade) {
    // Every word of the record and the words either side of it hold a
    // pattern, so each store shows whole and one past the record shows.
    const auto patterned = [&] {
        for (u32 at = kRecord - 4; at < kRecord + 16; at += 4) f.put32(at, 0xA5A5A5A5);
    };
    patterned();
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4EF260, kRecord, {});
    EXPECT_EQ(r.eax, kRecord);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().f32(kRecord, threshold(9) - 1.0f).u32(kRecord + 4, 0).u32(kRecord + 8, 9)));
    const struct {
        u32 grade;
        float offset, rating;
        u32 stored, answer;
    } cases[] = {
        {0, 1.0f, threshold(0) - 1.0f, 0, 0},
        {23, 1.0f, threshold(23) - 1.0f, 23, 23},
        {5, -1.0f, threshold(5) + 1.0f, 6, 6},                   // a negative offset lands a grade higher
        {0, threshold(0) + 50.0f, 0.0f, 0, 0},                   // below 0: stored as 0.0
        {12, std::numeric_limits<float>::quiet_NaN(), NAN, 0xFFFFFFFF, 24},  // NaN grades past the last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "grade " << c.grade << " offset " << c.offset);
        putf(kStartOffset, c.offset);
        patterned();
        diff = test_support::GuestDiff::writable(f.memory);
        r = f.run(0x4EF150, kRecord, {c.grade});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax, c.answer);
        // The rating and the grade; the count kept. A NaN start is stored
        // as the quiet NaN the subtraction gives.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().f32(kRecord, c.rating).u32(kRecord + 8, c.stored)));
    }
}

TEST_F(RatingBulk, UpdateMovesByTheBandOfTheRatingBeforeTheChange) {
    const float below_first = threshold(8) - 1.0f, below_second = threshold(16) - 1.0f;
    const struct {
        float rating, change;
        u32 count;
        float after;
    } cases[] = {
        {below_first, 1.0f, 2, below_first + 32.0f},          // first band, even when the result is past it
        {threshold(8), 1.0f, 0, threshold(8) + 16.0f},        // at the first limit: the second band
        {below_second, 2.0f, 1, below_second + 32.0f},
        {threshold(16), 1.0f, 3, threshold(16) + 8.0f},       // third band
        {10.0f, -5.0f, 0, 0.0f},                              // below 0: 0.0
        {threshold(23), 0.0f, 0, threshold(23)},              // past the last threshold: grade -1, 24
        {1.0f, std::numeric_limits<float>::quiet_NaN(), 0, NAN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rating << " + " << c.change);
        // The count and grade words with every byte set, and the word past
        // the record: a narrow store or one past the record shows.
        constexpr u32 kCountBefore = 0xA5A5FFFF;  // an added count carries into the high half
        record(c.rating, kCountBefore, 0xA5A5A5A5);
        f.put32(kRecord + 12, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4EEE60, kRecord, {std::bit_cast<u32>(c.change), c.count});
        EXPECT_EQ(r.removed, 8u);
        std::vector<std::uint8_t> block(12);
        std::memcpy(block.data(), &c.after, 4);
        platform::rating_4eee60(driving::Bytes(block.data(), block.size()));
        const driving::Bytes b(block.data(), block.size());
        EXPECT_EQ(r.eax, b.i32(8) < 0 ? 24u : b.u32(8));
        test_support::GuestWrites writes;
        if (b.u32(0) != std::bit_cast<u32>(c.rating)) writes.u32(kRecord, b.u32(0));
        if (c.count != 0) writes.u32(kRecord + 4, kCountBefore + c.count);
        writes.u32(kRecord + 8, b.u32(8));
        EXPECT_TRUE(diff.wrote(writes));
    }
}

// The grading matches the native rating step over the whole scale, bit for
// bit: a negative zero comes out +0 and a NaN quietened in both.
TEST_F(RatingBulk, GradingMatchesTheNativeRatingStep) {
    std::vector<float> ratings = {0.0f, 1.0f, -1.0f, -1e9f, 1e9f, std::numeric_limits<float>::infinity(), -0.0f,
                                  std::bit_cast<float>(0xFFBBFFFFu), std::bit_cast<float>(0x7FC00001u)};
    for (u32 g = 0; g < 24; ++g)
        for (float d : {-0.5f, 0.0f, 0.5f}) ratings.push_back(threshold(g) + d);
    for (float rating : ratings) {
        SCOPED_TRACE(rating);
        // The count and the word past the record hold a pattern, so a store
        // beside the rating or the grade shows.
        record(rating, 0xA5A5A5A5, 99);
        f.put32(kRecord + 12, 0xA5A5A5A5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const u32 eax = f.run(0x4EEE60, kRecord, {0, 0}).eax;
        std::vector<std::uint8_t> block(12);
        std::memcpy(block.data(), &rating, 4);
        platform::rating_4eee60(driving::Bytes(block.data(), block.size()));
        const driving::Bytes b(block.data(), block.size());
        // The rating as the native step clamps it, and its grade; nothing else.
        test_support::GuestWrites writes;
        if (b.u32(0) != std::bit_cast<u32>(rating)) writes.u32(kRecord, b.u32(0));
        EXPECT_TRUE(diff.wrote(writes.u32(kRecord + 8, b.u32(8))));
        EXPECT_EQ(eax, b.i32(8) < 0 ? 24u : b.u32(8));
    }
}

// The penalty as the title pause service's copy computes it: 32 per step
// off the rating in owner state 1, clamped and graded by the native step.
TEST_F(RatingBulk, PenaltyTakesStepsOfTheFirstFactorInStateOneOnly) {
    const struct {
        u32 state, steps;
        float rating;
    } cases[] = {
        {1, 0, threshold(4) + 3.0f}, {1, 1, threshold(4) + 3.0f}, {1, 3, threshold(20)},   // every band steps by 32
        {1, 1000, threshold(10)},    {1, 2, 64.0f},               {0, 3, threshold(4)},
        {2, 3, threshold(4)},        {7, 1, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " steps " << c.steps << " rating " << c.rating);
        owner_state = c.state;
        record(c.rating, 4, 0xA5A5A5A5);  // a grade word with every byte set: a narrow store shows
        f.put32(kRecord + 12, 0xA5A5A5A5);  // and the word past the record
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4EEF20, kRecord, {c.steps});
        EXPECT_EQ(r.removed, 4u);
        if (c.state != 1) {
            EXPECT_EQ(r.eax, c.state);
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
            continue;
        }
        std::vector<std::uint8_t> block(12);
        const driving::Bytes b(block.data(), block.size());
        float rating = c.rating - static_cast<float>(static_cast<std::int64_t>(c.steps) * 32);
        if (rating < 0.0f) rating = 0.0f;
        b.putf(0, rating);
        platform::rating_4eee60(b);
        // The rating and the grade; the count kept.
        test_support::GuestWrites writes;
        if (b.u32(0) != std::bit_cast<u32>(c.rating)) writes.u32(kRecord, b.u32(0));
        EXPECT_TRUE(diff.wrote(writes.u32(kRecord + 8, b.u32(8))));
        EXPECT_EQ(r.eax, b.i32(8) < 0 ? 24u : b.u32(8));
    }
}

TEST_F(RatingBulk, GradeWordAndTheSetUpScreensDeletingDestructor) {
    for (u32 grade : {0u, 7u, 23u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(grade);
        record(1.0f, 0, grade);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4EEE50, kRecord, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // a reader: the record as it was
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(r.eax, 0x6A0000 + grade + 1);  // grade -1 reads the word before the table
    }
    // The set-up screen's destructor 0x4EE850 runs within the set: it leaves
    // the LAN screen base's table in the object; the free follows flag 1.
    f.block(0x628000, 0x1000);
    f.block(0x7C2000, 0x1000);
    f.stand_in(0x42FC90, 0);   // the music volume
    f.stand_in(0x58165D, 16);  // the labels' array teardown
    for (u32 part : {0x465250u, 0x48E440u, 0x48E490u, 0x48F4D0u}) f.stand_in(part, 0);  // the parts' resets
    for (u32 flags : {0u, 1u, 3u}) {
        SCOPED_TRACE(flags);
        f.put32(kScreen, 0);
        f.calls.clear();
        const auto r = f.run(0x4EEA50, kScreen, {flags});
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(kScreen), 0x5CED04u);
        const auto frees = f.calls_to(kFree);
        ASSERT_EQ(frees.size(), (flags & 1) ? 1u : 0u);
        if (!frees.empty()) {
            EXPECT_EQ(frees.back().args[0], kScreen);
        }
        ASSERT_FALSE(f.calls.empty());
        if (flags & 1) {
            EXPECT_EQ(f.calls.back().address, kFree);
        }
    }
}

// ---- Ranking selector ---------------------------------------------------------------------

constexpr u32 kWidgetVtable = 0x0B200000, kWidgetDisplay = 0x0B210000;

TEST_F(Screens4Bulk, SelectorDisplayIsTheCaptionsDisplayAndTheFinishMarksTheEnd) {
    f.block(kWidgetVtable, 0x40);
    f.put32(kWidgetVtable + 12, kWidgetDisplay);
    f.put32(kScreen + 0x158, kWidgetVtable);
    u32 seen_ecx = 0;
    f.stand_in(kWidgetDisplay, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        seen_ecx = c.ecx;
        return 0xD15u;
    });
    auto shown = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4D8FC0, kScreen, {});
    EXPECT_TRUE(shown.wrote(test_support::GuestWrites()));  // the captions' display is the widget's to draw
    EXPECT_EQ(r.eax, 0xD15u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(seen_ecx, kScreen + 0x158);
    for (u32 answer : {0u, 1u, 0xC30u}) {
        SCOPED_TRACE(answer);
        f.stand_in(kRelease, 0, [answer](TranslatedFixture&, const PcRaceCall&) { return answer; });
        f.put8(kScreen + 0x14D, 0);
        // The end byte's neighbours hold a pattern, so a store wider than it shows.
        for (u32 a : {0x14Cu, 0x14Eu, 0x14Fu}) f.put8(kScreen + a, 0xA5);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        r = f.run(0x4D8FF0, kScreen, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x14D, 1)));
        EXPECT_EQ(r.eax, answer);
        expect_log({{kRelease, kScreen + 0x34, {}}});
    }
    // The deleting destructors of the selector and of the list board leave
    // for their class destructors, which have no body here.
    for (const auto& [routine, destructor] : {std::pair<u32, u32>{0x4D9080, 0x4D8E70}, {0x4DA3D0, 0x4D9CB0}})
        for (u32 flags : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << std::hex << routine << " " << flags);
            f.stand_in(destructor, 0);
            f.calls.clear();
            r = f.run(routine, kScreen, {flags});
            EXPECT_EQ(r.eax, kScreen);
            EXPECT_EQ(r.removed, 4u);
            std::vector<Logged> want = {{destructor, kScreen, {}}};
            if (flags) want.push_back({kFree, kAnyEcx, {kScreen}});
            expect_log(want);
        }
}

// ---- Rankings list board: page request and result rows ------------------------------------

// A page request's send: the record manager's first queue slot handed to
// the record request (its operation, board, key, start and count), the
// manager's page words for that operation. The fields it writes hold a
// pattern first (`pattern_page_send`), so each write shows; the queue must
// be empty.
constexpr u32 kRecordRequest = 0x98A708, kPagePosition = kRecordManager + 0x13D28,
              kPageOther = kRecordManager + 0x13D2C, kPageDirection = kRecordManager + 0x13D36;
constexpr u32 kRequestWords[] = {20, 56, 60, 64, 68, 864, 868, 872, 876, 908};
void pattern_page_send(TranslatedFixture& f) {
    for (u32 i = 0; i < 20; ++i) f.put8(kQueue + i, 0xA5);
    for (u32 at : kRequestWords) f.put32(kRecordRequest + at, 0xA5A5A5A5);
    f.put32(kPagePosition, 0xA5A5A5A5);
    f.put32(kPageOther, 0xA5A5A5A5);
    f.put8(kPageDirection, 0xA5);
}
// The writes of one page of `count` rows from rank `first` of `table`
// queued as `type` (1 a page, 2 a page after the own entry, 3 around the
// own entry, 4 a paged table) and sent, no identifier or own key held.
test_support::GuestWrites& page_sent(test_support::GuestWrites& w, u32 table, u32 type, u32 first, u32 count) {
    w.u32(kQueue, table).u32(kQueue + 4, type).u8(kQueue + 8, 1).u32(kQueue + 12, first).u32(kQueue + 16, count);
    w.u32(kQueued, 1);
    const u32 operation = type == 1 ? 3 : type == 2 ? 4 : type == 3 ? 1 : 6;
    const bool from_top = type == 3 || type == 4;  // the key or the paging places these
    w.u32(kRecordRequest + 20, operation).u32(kRecordRequest + 868, table);
    w.u32(kRecordRequest + 56, 0).u32(kRecordRequest + 60, 0);
    w.u32(kRecordRequest + 872, from_top ? 0 : first).u32(kRecordRequest + 876, count).u32(kRecordRequest + 908, 0);
    // A page after the own entry lists the identifiers from the first; from
    // rank 1 the own key first, one row fewer wanted. None is held.
    if (type == 2 && first == 1)
        w.u32(kRecordRequest + 64, 0).u32(kRecordRequest + 68, 0).u32(kRecordRequest + 876, count - 1);
    if (type == 2) w.u32(kRecordRequest + 864, first == 1 ? 1 : 0);
    if (type == 4) w.u8(kPageDirection, 0).u32(kPagePosition, first);
    else w.u32(kPagePosition, 0).u32(kPageOther, 0);
    return w;
}

// A text widget given a text format as its constructor leaves it (the
// stand-in `text_format_defaults_48d570`) with font `font` and mode `mode`:
// the clip rectangle, the colour, the scales and the position 1.0, the text
// flags 1, active. `pattern_text_format` fills those fields first, so each
// write shows.
constexpr u32 kFormatWords[] = {0x34, 0x38, 0x450, 0x454, 0x45C, 0x460, 0x464, 0x468, 0x46C, 0x474, 0x478, 0x47C,
                                0x480};
void pattern_text_format(TranslatedFixture& f, u32 text) {
    for (u32 o : kFormatWords) f.put32(text + o, 0xA5A5A5A5);
    for (u32 o : {0x4Du, 0x470u}) f.put8(text + o, 0xA5);
}
test_support::GuestWrites& text_format_applied(test_support::GuestWrites& w, u32 text, u32 font, u32 mode) {
    w.u32(text + 0x45C, 1024).u32(text + 0x460, 0).u32(text + 0x464, 0).u32(text + 0x468, 480).u32(text + 0x46C, 640);
    w.u8(text + 0x4D, 1).u32(text + 0x450, font).u32(text + 0x474, 0xFF3F474A).u32(text + 0x454, mode).u8(text + 0x470, 0);
    return w.f32(text + 0x478, 1.0f).f32(text + 0x47C, 1.0f).f32(text + 0x34, 1.0f).f32(text + 0x38, 1.0f).u32(text + 0x480, 1);
}

class ListBoardBulk : public Screens4Bulk {
protected:
    void empty_queue() {
        for (u32 i = 0; i < 20 * 15; ++i) f.put8(kQueue + i, 0);
        f.put32(kQueued, 0);
    }
    u32 table(u32 flag, u32 mode, u32 group_flag, u32 first, u32 argument, u32 second, u32 variant) {
        const u32 g = f.run(0x48F990, 0x659930, {mode, group_flag}).eax;
        return f.run(0x493C10, kRecordManager, {flag, g, first, argument, second, variant}).eax;
    }
};

TEST_F(ListBoardBulk, PageRequestPicksTheTablesByCategoryAndThePageByKind) {
    const u32 kArgument = 2, kStart = 20, kRows = 5, none = 0xFFFFFFFF;
    const struct {
        u32 category, item, kind, table_set, variant;
        u32 first, second, type;  // type 0: nothing queued
    } cases[] = {
        {1, 3, 0, 0, 0, 3, none, 1},    {2, 0, 4, 1, 0, 0, none, 2}, {3, 5, 5, 0, 1, 5, none, 4},
        {4, 5, 6, 0, 0, 5, none, 3},    {4, 7, 0, 0, 0, none, 1, 1},  // entry 7: the second index is 1
        {4, 6, 0, 1, 1, none, 0, 1},    {0, 3, 0, 0, 0, none, none, 1}, {5, 3, 4, 0, 0, none, none, 2},
        {7, 3, 0, 0, 0, none, none, 1}, {1, 3, 3, 0, 0, 3, none, 0},  // kind 3: no page type, still sent
        {1, 3, 1, 0, 0, 3, none, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " item " << c.item << " kind " << c.kind);
        empty_queue();
        f.put32(kMenuWord, c.category << 5 | 0x1F);
        f.put32(kScreen + 0xEC, c.item);
        f.put8(kScreen + 0x26459, static_cast<std::uint8_t>(c.kind));
        f.put8(kScreen + 0x334, static_cast<std::uint8_t>(c.variant));
        f.put8(0x84B0F6, static_cast<std::uint8_t>(c.table_set));
        f.put8(kScreen + 0x271E4, 0);
        f.put32(0x7D68D8, 0);
        const u32 t = table(c.table_set ? 0 : 1, c.category, c.table_set, c.first, kArgument, c.second, c.variant);
        pattern_page_send(f);
        for (u32 b = 1; b < 4; ++b) f.put8(kScreen + 0x271E4 + b, 0xA5);  // so a wider store of the pending byte shows
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D9230, kScreen, {kArgument, kStart, kRows});
        EXPECT_EQ(r.removed, 12u);
        // The page queued and sent (none for a kind without a page type),
        // the pending byte and the lobby's request state.
        test_support::GuestWrites writes;
        if (c.type != 0) page_sent(writes, t, c.type, kStart + 1, kRows);
        EXPECT_TRUE(diff.wrote(writes.u8(kScreen + 0x271E4, 1).u32(0x7D68D8, 28)));
        EXPECT_EQ(addresses().at(0), 0x4940D0u);
        EXPECT_EQ(f.calls.at(0).ecx, kRecordManager);
    }
}

TEST_F(ListBoardBulk, ResultRowsTakeThePageAndTheOwnRankJump) {
    const u32 list = kScreen + 0x33C;
    const struct {
        u32 kind, top;
        bool jump;
        u32 first_rank, first_entry;
        u32 top_after;
    } cases[] = {
        {0, 10, false, 50, 3, 10}, {5, 10, false, 50, 3, 10},      // kind 5 renumbers the entries
        {0, 10, true, 42, 3, 41},  {0, 10, true, 42, 0xFFFFFFFF, 0},  // an empty first entry: page start 0
    };
    f.put32(0x672E00, 1234);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " jump " << c.jump);
        for (u32 i = 0; i < 5; ++i) f.put32(kRecordManager + 64 * i, 100 + i);
        f.put32(kRecordManager, c.first_rank);
        f.put32(kRecordManager + 0x14, c.first_entry);
        f.put8(kScreen + 0x26459, static_cast<std::uint8_t>(c.kind));
        f.put32(kScreen + 0x271E0, c.top);
        f.put8(0x672DF8, c.jump ? 1 : 0);
        for (u32 b = 1; b < 4; ++b) f.put8(0x672DF8 + b, 0xA5);  // so a wider clear of the jump byte shows
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4D9360, kScreen, {});
        // Kind 5's ranks renumbered from the page start, the page start the
        // own rank's on a jump, and the jump byte taken.
        test_support::GuestWrites writes;
        if (c.kind == 5)
            for (u32 i = 0; i < 5; ++i) writes.u32(kRecordManager + 64 * i, c.top + i + 1);
        if (c.top_after != c.top) writes.u32(kScreen + 0x271E0, c.top_after);
        if (c.jump) writes.u8(0x672DF8, 0);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.removed, 0u);
        const auto rows = only(0x51E140, 12);
        ASSERT_EQ(rows.size(), 5u);
        for (u32 i = 0; i < 5; ++i) {
            EXPECT_EQ(rows[i].ecx, list);
            EXPECT_EQ(rows[i].args, (std::vector<u32>{0, c.top + i, 0, 0, 0, 0, 1, i, 0, 1, 0, 0xFFFFFFFF}));
        }
        EXPECT_EQ(only(0x51F280, 3), (std::vector<Logged>{{0x51F280, list, {0, 0, 1}}}));
        EXPECT_EQ(only(0x48EE80, 3).at(0).args, (std::vector<u32>{kScreen + 0x264FC, 0x7000000u + 835, 1234}));
    }
}

// ---- Interlude ------------------------------------------------------------------------------

constexpr u32 kInterludeVtable = 0x5CDA6C;

class InterludeBulk : public Screens4Bulk {
protected:
    std::uint32_t chain_seen = 0, handler_seen = 0;
    std::vector<u32> readies;  // the first layer's ready answers, in turn (then 1)
    void SetUp() override {
        Screens4Bulk::SetUp();
        for (u32 a : {0x465160u, 0x441130u}) f.stand_in(a, 0);
        f.stand_in(0x440F70, 12);
        f.stand_in(kReady, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            if (readies.empty()) return 1u;
            const u32 v = readies.front();
            readies.erase(readies.begin());
            return v;
        });
        // The base construct and the resets watch the chain.
        for (u32 a : {0x48F480u, kUiReset})
            f.stand_in(a, 0, [this](TranslatedFixture& fx, const PcRaceCall&) {
                chain_seen = fx.u32(kTib);
                if (chain_seen != kEndOfChain) handler_seen = fx.u32(chain_seen + 4);
                return 0u;
            });
    }
};

TEST_F(InterludeBulk, ConstructInitControlToTheEndSuspendAndDelete) {
    const u32 one = f32(1.0f), back = f32(-1.0f);
    f.put32(kScreen, 0x5C18C8);
    // The kind word and the closing byte hold a pattern, so each store shows.
    f.put32(kScreen + 8, 0xA5A5A5A5);
    f.put8(kScreen + 372, 0xA5);
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4DE9D0, kScreen, {});
    // The table, the kind and the closing byte: the layers are the
    // resource constructor's to build, and the chain word ends as it began.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(kScreen, kInterludeVtable).u32(kScreen + 8, 20).u8(kScreen + 372, 0)));
    EXPECT_EQ(r.eax, kScreen);
    EXPECT_EQ(handler_seen, 0x591063u);
    EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{0x465160, 52}, {0x465160, 212}}));

    // Init: the first layer plays, the second waits uncommitted; the owner's transition.
    f.calls.clear();
    f.put8(kScreen + 372, 1);
    for (u32 b = 373; b < 376; ++b) f.put8(kScreen + b, 0xA5);  // so a wider store of the closing byte shows
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x4DEAB0, kScreen, {});
    EXPECT_EQ(r.eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 372, 0)));
    EXPECT_EQ(configures(kScreen + 52).at(0), (std::vector<u32>{0x440003, 0, 14, 9, 1, 0, 0, one, one, one, 0}));
    EXPECT_EQ(configures(kScreen + 212).at(0), (std::vector<u32>{0x440003, 14, 31, 9, 0, 0, 0, one, one, one, 0}));
    EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiConfigure, 52}, {kCommit, 52}, {kUiConfigure, 212}}));
    EXPECT_EQ(only(0x440F70, 3), (std::vector<Logged>{{0x440F70, kOwner, {1, 30, 7}}}));

    // Control: nothing until the first layer is ready.
    f.put32(kScreen + 220, 0xFFFFFFFF);
    readies = {0, 0};
    for (int i = 0; i < 2; ++i) {
        f.calls.clear();
        diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DEBE0, kScreen, {}).eax, 0u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiTick, 52}, {kReady, 52}}));
    }
    // The hand-over: the second layer committed once and ticked, then the closing step.
    f.calls.clear();
    f.put32(kScreen + 4, 0xA5A5A5A5);
    f.put32(kScreen + 376, 0xA5A5A5A5);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4DEBE0, kScreen, {}).eax, 0u);
    // The next kind, the closing step and its byte.
    EXPECT_TRUE(
        diff.wrote(test_support::GuestWrites().u32(kScreen + 4, 23).u32(kScreen + 376, 4).u8(kScreen + 372, 1)));
    EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiTick, 52}, {kReady, 52}, {kCommit, 212},
                                                           {kUiTick, 212}, {kUiReset, 212}, {kUiReset, 52},
                                                           {kUiConfigure, 52}, {kCommit, 52}}));
    EXPECT_EQ(configures(kScreen + 52).at(0), (std::vector<u32>{0x440003, 14, 0, 9, 1, 0, 0, one, one, back, 0}));
    EXPECT_EQ(only(0x441130, 0), (std::vector<Logged>{{0x441130, kOwner, {}}}));
    // Closing: 0 while the backward animation plays, then 4 on every call;
    // the closing step stores nothing more.
    readies = {0};
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4DEBE0, kScreen, {}).eax, 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.run(0x4DEBE0, kScreen, {}).eax, 4u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    // A second layer that holds a handle is not committed again.
    f.put8(kScreen + 372, 0);
    f.put32(kScreen + 220, 5);
    f.calls.clear();
    f.run(0x4DEBE0, kScreen, {});
    EXPECT_EQ(ui_calls().at(2), (std::pair<u32, u32>{kUiTick, 212}));

    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DEB40, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // the layers reset themselves
    EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiReset, 52}, {kUiReset, 212}}));

    for (u32 flags : {0u, 1u}) {
        SCOPED_TRACE(flags);
        f.calls.clear();
        f.put32(kScreen, 0x12345678);
        diff = test_support::GuestDiff::writable(f.memory);
        r = f.run(0x4DEBC0, kScreen, {flags});
        EXPECT_EQ(r.eax, kScreen);
        EXPECT_EQ(r.removed, 4u);
        // The base destructor's own table last; the chain word ends as it began.
        EXPECT_TRUE(diff.wrote(base_tables({kScreen})));
        EXPECT_EQ(handler_seen, 0x591063u);
        EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiReset, 212}, {kUiReset, 52}}));
        EXPECT_EQ(only(kFree, 1).size(), flags);
    }
}

// The interlude as its factory makes it, the construct service running the
// set's constructor, then driven through the game's vtable.
TEST_F(InterludeBulk, FactoryMadeInterludeRunsThroughItsVtable) {
    constexpr u32 kHeap = 0x0C000000;
    f.block(kHeap, 0x1000);
    f.image32(kInterludeVtable, {0x4DEBC0, 0x4DEAB0, 0x4DEBE0, 0, 0x4DEB40, 0x48F5F0});
    struct Rig {
        TranslatedFixture* f;
        u32 size = 0, constructor = 0;
    } rig{&f};
    driving::PcFactoryServices services;
    services.user = &rig;
    services.allocate = [](void* user, u32, u32 size) {
        static_cast<Rig*>(user)->size = size;
        return kHeap;
    };
    services.construct = [](void* user, u32 constructor, u32 handle) {
        auto& r = *static_cast<Rig*>(user);
        r.constructor = constructor;
        return r.f->run(constructor, handle, {}).eax;
    };
    // The block the allocator hands over holds a pattern, so the
    // constructor's every store shows.
    for (u32 i = 0; i < 380; ++i) f.put8(kHeap + i, 0xA5);
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    const u32 obj = driving::object_factory_441f30(services);
    ASSERT_EQ(obj, kHeap);
    EXPECT_EQ(rig.size, 380u);
    EXPECT_EQ(rig.constructor, 0x4DE9D0u);
    // The interlude's table, its kind and its closing byte; its layers are
    // the resource constructor's (stood in); the chain word as it began.
    EXPECT_TRUE(diff->wrote(
        test_support::GuestWrites().u32(obj, kInterludeVtable).u32(obj + 8, 20).u8(obj + 372, 0)));
    const auto slot = [&](u32 offset, std::vector<u32> args = {}) { return f.run(f.u32(kInterludeVtable + offset), obj, args); };
    EXPECT_EQ(slot(4).eax & 0xFF, 1u);
    f.put32(obj + 220, 0xFFFFFFFF);  // the second layer holds no handle until committed
    readies = {0, 0, 1, 0, 0, 1};  // opening twice, the hand-over, closing twice, closed
    std::vector<u32> answers;
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    for (int i = 0; i < 8; ++i) answers.push_back(slot(8).eax);
    EXPECT_EQ(answers, (std::vector<u32>{0, 0, 0, 0, 0, 4, 4, 4}));
    // Through the frames: the hand-over's next kind 23, the result 4 and the closing byte.
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u32(obj + 4, 23).u32(obj + 376, 4).u8(obj + 372, 1)));
    f.calls.clear();
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    slot(16);
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
    EXPECT_EQ(ui_calls(), (std::vector<std::pair<u32, u32>>{{kUiReset, obj + 52 - kScreen}, {kUiReset, obj + 212 - kScreen}}));
    f.calls.clear();
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(slot(0, {1}).eax, obj);
    EXPECT_TRUE(diff->wrote(base_tables({obj})));  // freed by the stood-in free, its bytes kept
    ASSERT_EQ(only(kFree, 1).size(), 1u);
    EXPECT_EQ(only(kFree, 1)[0].args[0], obj);
}

// ---- Retire overlay -------------------------------------------------------------------------

constexpr u32 kWindowVtable = 0x0B200100, kWindowSlot = 0x0B220000;  // slot n answers kWindowSlot + n
// The lobby's slot 1 takes one argument and removes it: a routine of that
// shape (the rig's input action) stands for it.
constexpr u32 kLobby = 0x0B300000, kLobbyVtable = 0x0B300100, kLobbySlot = kInput;

class RetireBulk : public Screens4Bulk {
protected:
    u32 window_answer = 0, runtime_ready = 1, game_flag = 1;
    void SetUp() override {
        Screens4Bulk::SetUp();
        f.block(kWindowVtable, 0x40);
        for (u32 n = 1; n <= 4; ++n) {
            f.put32(kWindowVtable + 4 * n, kWindowSlot + n);
            f.stand_in(kWindowSlot + n, 0, [this, n](TranslatedFixture&, const PcRaceCall&) {
                return n == 2 ? window_answer : kWindowSlot + n;
            });
        }
        f.put32(kScreen + 56, kWindowVtable);
        f.block(kLobby, 0x200);
        f.put32(kLobby, kLobbyVtable);
        f.put32(kLobbyVtable + 4, kLobbySlot);
        f.stand_in(0x48D0C0, 36);
        f.block(0x696000, 0x1000);
        f.block(0x625000, 0x1000);
        for (u32 i = 0; i < 4; ++i) f.put32(0x6961F4 + 4 * i, 0x696100 + i);
        for (u32 a : {0x440930u, 0x4409C0u, 0x4857C0u}) f.stand_in(a, 0);
        f.stand_in(0x48CEF0, 8);
        f.stand_in(0x48CBC0, 4);
        f.stand_in(0x440A10, 0);
        f.stand_in(0x450230, 0);
        f.stand_in(0x43F8C0, 0);
        f.stand_in(0x4505D0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 900u; });
        f.stand_in(0x441260, 0, [this](TranslatedFixture&, const PcRaceCall&) { return runtime_ready; });
        f.stand_in(0x43F860, 0, [this](TranslatedFixture&, const PcRaceCall&) { return game_flag; });
        f.stand_in(0x444B20, 12);
    }
};

TEST_F(RetireBulk, InitPicksTheMessageOpensAndFitsTheWindowAndPausesTheEvents) {
    const struct {
        std::int32_t word;
        u32 text;
    } cases[] = {{-3, 578}, {5, 578}, {6, 574}, {7, 574}, {8, 576}, {9, 578}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        f.put32(0x830BF4, static_cast<u32>(c.word));
        // The state word and the bytes after the paused byte hold a pattern,
        // so each store shows whole and a wider one shows.
        f.put32(kScreen + 52, 0xA5A5A509);
        f.put8(kScreen + 4840, 0);
        for (u32 b = 1; b < 4; ++b) f.put8(kScreen + 4840 + b, 0xA5);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DE7B0, kScreen, {}).eax & 0xFF, 1u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kScreen + 52, 0).u8(kScreen + 4840, 1)));
        EXPECT_EQ(only(0x48D0C0, 9).at(0).args, (std::vector<u32>{0x6255D5, 0x7000000u + c.text, 1, 0x696100,
                                                                  0x696101, 0x696102, 0x696103, 14, 0}));
        EXPECT_EQ(only(0x48CBC0, 1).at(0).args[0], 0x7000000u + 528);
        EXPECT_EQ(only(0x48CEF0, 2).at(0).args, (std::vector<u32>{1, 0}));
        EXPECT_EQ(only(kWindowSlot + 1, 0).size(), 1u);
        EXPECT_EQ(only(0x440930, 0).size(), 1u);
    }
}

TEST_F(RetireBulk, ControlAsksLeavesWaitsAndSuspendEndsTheRaceOnceLeft) {
    const struct {
        u32 state, answer, lobby;
        std::uint8_t busy;
        u32 ready, result, state_after;
    } cases[] = {
        {0, 0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0, 1},  // the window's confirmation
        {1, 0, kLobby, 0, 1, 0, 2}, {1, 0, 0, 0, 1, 0, 2},  // 20 into the lobby state even without a lobby
        {2, 0, 0, 0, 1, 0, 3}, {2, 0, 0, 0, 0, 2, 3}, {2, 0, 0, 1, 0, 0, 3},
        {3, 1, 0, 0, 0, 0, 3}, {9, 1, 0, 0, 0, 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " answer " << c.answer << " ready " << c.ready);
        window_answer = c.answer;
        runtime_ready = c.ready;
        f.put32(kScreen + 52, c.state);
        f.put8(kScreen + 4840, 1);
        f.put32(0x7D68AC, c.lobby);
        f.put8(kLobby + 5, 1);
        f.put8(0x830C00, c.busy);
        f.put32(0x7D68D8, 0);
        // The pause byte's neighbours hold a pattern, so a store wider than
        // the byte shows.
        for (u32 b = 1; b < 4; ++b) f.put8(kScreen + 4840 + b, 0xA5);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4DE860, kScreen, {}).eax, c.result);
        // The state moved on; leaving puts the lobby in state 20 and gives
        // the pause back.
        const bool left = c.state == 1;
        test_support::GuestWrites writes;
        if (c.state_after != c.state) writes.u32(kScreen + 52, c.state_after);
        if (left) writes.u32(0x7D68D8, 20).u8(kScreen + 4840, 0);
        EXPECT_TRUE(diff.wrote(writes));
        std::vector<Logged> lobby_calls;
        for (const Logged& l : only(kLobbySlot, 1))
            if (l.ecx == kLobby) lobby_calls.push_back(l);
        EXPECT_EQ(lobby_calls.size(), left && c.lobby ? 1u : 0u);
        for (const Logged& l : lobby_calls) EXPECT_EQ(l.args[0], 0u);
        EXPECT_EQ(only(0x440A10, 2).size(), left ? 1u : 0u);
        if (left) {
            EXPECT_EQ(only(0x440A10, 2)[0].args, (std::vector<u32>{8, 24}));
            EXPECT_EQ(only(0x444B20, 3).at(0).args, (std::vector<u32>{0, 1, 0}));
        }
    }
    EXPECT_EQ(f.run(0x4DE920, kScreen, {}).eax, kWindowSlot + 3);
    // Suspend: the pause given back in every state; the race ended in state 3 only.
    for (u32 state : {0u, 2u, 3u})
        for (u32 flag : {1u, 0u}) {
            SCOPED_TRACE(testing::Message() << "suspend in state " << state << " flag " << flag);
            game_flag = flag;
            f.put32(kScreen + 52, state);
            f.put8(kScreen + 4840, 1);
            f.put32(0x7C24EC, 0xFFFFFF00);
            f.put8(0x7C27D4, 0x81);
            for (u32 b = 1; b < 4; ++b) f.put8(kScreen + 4840 + b, 0xA5);  // so a wider clear of the pause byte shows
            f.calls.clear();
            const auto diff = test_support::GuestDiff::writable(f.memory);
            f.run(0x4DE930, kScreen, {});
            EXPECT_EQ(only(kWindowSlot + 4, 0).size(), 1u);
            EXPECT_EQ(only(0x4409C0, 0).size(), 1u);
            // The pause given back; an ended race adds its frames to the
            // licence's sum (unbounded) and sets the change flag's bit 1.
            const bool over = state == 3;
            test_support::GuestWrites writes;
            writes.u8(kScreen + 4840, 0);
            if (over) writes.u32(0x7C24EC, 0xFFFFFF00u + 900).u8(0x7C27D4, 0x83);
            EXPECT_TRUE(diff.wrote(writes));
            EXPECT_EQ(only(0x450230, 1).size(), over ? 1u : 0u);
            if (over) {
                EXPECT_EQ(only(0x450230, 1)[0].args[0], 7u);
                EXPECT_EQ(only(0x43F8C0, 1).at(0).args[0], flag ? 34u : 27u);
                EXPECT_EQ(only(0x4857C0, 0).size(), 1u);
            }
        }
}

// ---- Online rankings board ------------------------------------------------------------------

constexpr u32 kOnlineVtable = 0x0B200200, kStatusVtable = 0x0B200300, kStatusReinit = 0x0B230004,
              kStatusDisplay = 0x0B23000C, kPromptId = 0x77;
constexpr u32 kOnlineList = kScreen + 0x44, kStatus = kScreen + 0x27144, kHighlightedRow = 0x694099;
constexpr u32 kShown = 0x130A4, kRow = 0x144C;
const std::vector<u32> kPlainRow = {0xFFFFFFFF, 0xFFFFFFFF, 16, kPromptId, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662};
const std::vector<u32> kPageRow = {4, 661, 16, kPromptId, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662};

class OnlineBoardBulk : public Screens4Bulk {
protected:
    double now = 100.0;  // the timer value
    u32 filter = 0;      // the list filter's answer
    void SetUp() override {
        Screens4Bulk::SetUp();
        f.block(0x694000, 0x1000);
        f.block(0x672000, 0x1000);
        f.block(kOnlineVtable, 0x200);
        f.put32(kOnlineVtable + 20, kInput);
        f.put32(kStatusVtable + 4, kStatusReinit);
        f.put32(kStatusVtable + 12, kStatusDisplay);
        f.image32(0x6282D4, {f32(0.5f)});
        for (u32 i = 0; i < 7; ++i) f.image32(0x5CD7C8 + 12 * i, {0x440100 + i, i, 10 + i});
        for (u32 a : {0x48D570u, kStatusReinit, 0x437980u, 0x51EC80u, 0x51EDC0u}) f.stand_in(a, 0);
        f.stand_in(kStatusDisplay, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0xD15u; });
        f.stand_in(0x437980, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
        f.stand_in(0x48E530, 8);
        f.stand_in(0x48FB40, 12, [](TranslatedFixture&, const PcRaceCall&) { return kPromptId; });
        f.stand_in(0x51F460, 20, [this](TranslatedFixture&, const PcRaceCall&) { return filter; });
        f.stand_in(0x4AF500, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, now);
            return c.eax;
        });
        f.put32(kScreen, kOnlineVtable);
        f.put32(kStatus, kStatusVtable);
        f.put32(kScreen + 0x270A8, 0xFFFFFFFF);
        f.put8(0x7D68BC, 1);
    }
    std::vector<std::vector<u32>> hint_rows() const {
        std::vector<std::vector<u32>> out;
        for (const Logged& l : only(0x440EA0, 8)) out.push_back(l.args);
        return out;
    }
    void empty_queue() {
        for (u32 i = 0; i < 20 * 15; ++i) f.put8(kQueue + i, 0);
        f.put32(kQueued, 0);
    }
    u32 control(u32 action) {
        actions = {action};
        f.calls.clear();
        const auto r = f.run(0x4DB740, kScreen, {});
        EXPECT_EQ(r.removed, 0u);
        return r.eax;
    }
    std::vector<u32> prints() const {
        std::vector<u32> out;
        for (const Logged& l : only(0x48EE80, 2))
            if (l.args[0] == kStatus) out.push_back(l.args[1]);
        return out;
    }
};

TEST_F(OnlineBoardBulk, InitStartsAtKindZeroAndAsksForThePageOnlyWhenConnected) {
    for (u32 net : {0u, 1u}) {
        SCOPED_TRACE(net);
        f.put8(0x7D68BC, static_cast<std::uint8_t>(net));
        f.put8(kOnlineList + 0x2611D, 6);
        f.put32(kScreen + 0x38, 40);
        f.put8(kScreen + 0x3D, 1);
        empty_queue();
        // The status text's format fields, the kind word, the timer and the
        // pending byte's neighbours hold a pattern, and the status text takes
        // its format's constructor defaults, so each write shows whole.
        pattern_page_send(f);
        pattern_text_format(f, kStatus);
        f.put32(kScreen + 4, 0xA5A5A5A5);
        f.put32(kScreen + 0x275D0, 0xA5A5A5A5);
        f.put32(kScreen + 0x275D4, 0xA5A5A5A5);
        for (u32 b = 1; b < 4; ++b) f.put8(kScreen + 0x27140 + b, 0xA5);
        f.put8(kScreen + 0x27140, 0xA5);
        f.drop_stand_in(0x48D570);
        f.stand_in(0x48D570, 0, text_format_defaults_48d570);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4DB4F0, kScreen, {});
        f.drop_stand_in(0x48D570);
        f.stand_in(0x48D570, 0);
        // The next kind, the list at kind 0 from the top, the leave flag
        // down, the timer started and no dots, the status text in font 9 mode 13; while
        // connected the first page of table 231 asked for, pending.
        test_support::GuestWrites writes;
        writes.u32(kScreen + 4, 83).u8(kScreen + 0x3D, 0).u8(kOnlineList + 0x2611D, 0).u32(kScreen + 0x38, 0);
        writes.f32(kScreen + 0x275D0, 100.0f).u32(kScreen + 0x275D4, 0);
        text_format_applied(writes, kStatus, 9, 13);
        if (net) page_sent(writes, 231, 1, 1, 5).u32(0x7D68D8, 28);
        writes.u8(kScreen + 0x27140, static_cast<std::uint8_t>(net));
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(r.eax & 0xFF, 1u);
        EXPECT_EQ(only(kStatusReinit, 0).size(), 1u);
        EXPECT_EQ(prints().back(), 0x6255D5u);
        EXPECT_EQ(only(0x48E530, 2).at(0).args, (std::vector<u32>{f32(60.0f), f32(342.0f)}));
        EXPECT_EQ(only(0x51C440, 2), (std::vector<Logged>{{0x51C440, kOnlineList, {1, 0}}}));
        EXPECT_EQ(only(0x51B7B0, 3), (std::vector<Logged>{{0x51B7B0, kScreen + 0x26EE8, {0x5CD7A0, 0, 1}}}));
        EXPECT_EQ(hint_rows(), (std::vector<std::vector<u32>>{kPlainRow}));
        EXPECT_EQ(only(0x48FB40, 3).at(0).args, (std::vector<u32>{0, 1, 1}));
        EXPECT_EQ(addresses().back(), 0x51EC80u);  // the list tick last
    }
}

TEST_F(OnlineBoardBulk, RowsRestartAndTitles) {
    // The received rows are numbered within the page, ranks renumbered for kind 5.
    f.put32(0x672E00, 77);
    for (u32 kind : {0u, 5u}) {
        SCOPED_TRACE(kind);
        f.put8(kOnlineList + 0x2611D, static_cast<std::uint8_t>(kind));
        f.put32(kScreen + 0x38, 10);
        for (u32 i = 0; i < 5; ++i) f.put32(kRecordManager + 64 * i, 100 + i);
        f.put32(kRecordManager + 0x14, 0xFFFFFFFF);
        f.put8(0x672DF8, 1);
        for (u32 b = 1; b < 4; ++b) f.put8(0x672DF8 + b, 0xA5);  // so a wider clear of the arrival byte shows
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4DB270, kScreen, {});
        // Kind 5's ranks renumbered from the page start, which an empty
        // first entry makes 0, and the arrival byte taken.
        test_support::GuestWrites writes;
        if (kind == 5)
            for (u32 i = 0; i < 5; ++i) writes.u32(kRecordManager + 64 * i, 11 + i);
        EXPECT_TRUE(diff.wrote(writes.u32(kScreen + 0x38, 0).u8(0x672DF8, 0)));
        const auto rows = only(0x51E140, 12);
        ASSERT_EQ(rows.size(), 5u);
        for (u32 i = 0; i < 5; ++i)
            EXPECT_EQ(rows[i].args, (std::vector<u32>{5, i, 0, 0, 0, 0, 1, i, 0, 1, 0, 0xFFFFFFFF}));
        EXPECT_EQ(only(0x48EE80, 3).at(0).args, (std::vector<u32>{kOnlineList + 0x261C0, 0x7000000u + 835, 77}));
    }
    // The restart: kinds 0, 4, 5 and 6 ask for their first page, kind 6 around the own rank.
    for (u32 kind : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 10u}) {
        SCOPED_TRACE(testing::Message() << "restart kind " << kind);
        f.put8(kOnlineList + 0x2611D, static_cast<std::uint8_t>(kind));
        f.put32(kScreen + 0x38, 25);
        f.put8(kScreen + 0x34, 5);
        f.put8(kScreen + 0x27140, 1);
        f.put8(0x672DF8, 0);
        f.put32(0x7D68D8, 0);
        empty_queue();
        pattern_page_send(f);
        for (u32 b = 1; b < 4; ++b) f.put8(kScreen + 0x27140 + b, 0xA5);  // so a wider store of the pending byte shows
        f.put8(kScreen + 0x27140, 0xA5);
        f.calls.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4DB320, kScreen, {});
        // The view from the top, the cursor outside the list; kinds 0, 4, 5
        // and 6 ask for their first page (kind 6 around the own rank, the
        // jump byte set) and are pending.
        const bool asks = kind == 0 || kind == 4 || kind == 5 || kind == 6;
        test_support::GuestWrites writes;
        writes.u32(kScreen + 0x38, 0).u8(kScreen + 0x34, 0).u8(kScreen + 0x27140, asks ? 1 : 0);
        if (asks) page_sent(writes, 231, kind == 0 ? 1 : kind == 4 ? 2 : kind == 5 ? 4 : 3, 1, 5).u32(0x7D68D8, 28);
        if (kind == 6) writes.u8(0x672DF8, 1);
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(only(0x435FF0, 0).at(0).ecx, 0x98A708u);
        EXPECT_EQ(prints(), (std::vector<u32>{0x6255D5}));
    }
    // The kind titles, while connected.
    const u32 entries[] = {0, 2, 1, 6, 3, 4, 5};
    for (u32 net : {1u, 0u})
        for (u32 kind = 0; kind < 9; ++kind) {
            SCOPED_TRACE(testing::Message() << "title kind " << kind << " net " << net);
            f.put8(0x7D68BC, static_cast<std::uint8_t>(net));
            f.put8(kOnlineList + 0x2611D, static_cast<std::uint8_t>(kind));
            f.calls.clear();
            f.run(0x4DB610, kScreen, {});
            const auto c = configures(kScreen + 0x27000);
            if (!net || kind > 6) {
                EXPECT_TRUE(f.calls.empty());
                continue;
            }
            const u32 e = entries[kind];
            ASSERT_EQ(c.size(), 1u);
            EXPECT_EQ(c[0], (std::vector<u32>{0x440100 + e, e, 10 + e, 15, 0, f32(25.0f), f32(-338.0f), f32(1.0f),
                                             f32(1.0f), f32(1.0f), 0}));
        }
}

TEST_F(OnlineBoardBulk, DisplaySuspendAndDestructor) {
    auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4DB400, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));  // the list and the status text draw themselves
    EXPECT_EQ(r.eax, 0xD15u);
    expect_log({{0x51EDC0, kOnlineList, {}}, {kStatusDisplay, kStatus, {}}});
    f.calls.clear();
    f.put8(kScreen + 0x3D, 1);
    for (u32 a : {0x3Cu, 0x3Eu, 0x3Fu}) f.put8(kScreen + a, 0xA5);  // so a store wider than the flag shows
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4DB420, kScreen, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kScreen + 0x3D, 0)));
    expect_log({{kRelease, kScreen + 0x26EE8, {}}, {kUiReset, kScreen + 0x270A0, {}}, {kUiReset, kScreen + 0x27000, {}}});
    u32 handler = 0;  // at the first reset (the list's own destructor links a frame of its own)
    f.stand_in(kUiReset, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
        const u32 head = fx.u32(kTib);
        if (head != kEndOfChain && handler == 0) handler = fx.u32(head + 4);
        return 0u;
    });
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x4DB450, kScreen, {});
    // The base table left on the screen and on its two text widgets (the
    // list's and the status), whose own destructors put it back.
    EXPECT_TRUE(diff.wrote(base_tables({kScreen, kOnlineList + 0x261C0, kStatus})));
    EXPECT_EQ(handler, 0x590F1Du);
    std::vector<u32> resets;
    for (const Logged& l : only(kUiReset, 0)) resets.push_back(l.ecx - kScreen);
    // Panel, title, the carousel's resource, then the list's own resource.
    ASSERT_GE(resets.size(), 4u);
    EXPECT_EQ(std::vector<u32>(resets.begin(), resets.begin() + 4),
              (std::vector<u32>{0x270A0, 0x27000, 0x26EEC, 0x44 + 0x26120}));
}

TEST_F(OnlineBoardBulk, ControlCursorHighlightAndPageTurns) {
    struct Case {
        const char* name;
        u32 action, cursor, row, kind, received, total, top;
        u32 cursor_after, row_after, edge, top_after;
        std::vector<u32> pages;  // the start ranks asked for
        u32 highlights;          // rows whose highlight word is set after the call
        bool sound;
    };
    const Case cases[] = {
        {"up from outside", 2, 0, 0, 0, 5, 50, 0, 1, 0, 1, 0, {}, 0, true},
        {"up from next", 2, 1, 0, 0, 5, 50, 0, 7, 0, 2, 0, {}, 0, true},
        {"up within", 2, 3, 3, 0, 5, 50, 0, 4, 2, 0, 0, {}, 1u << 2, false},
        {"up top row", 2, 6, 0, 0, 5, 50, 0, 7, 0, 2, 0, {}, 0, false},
        {"down last received", 4, 4, 0, 0, 3, 50, 0, 1, 0, 1, 0, {}, 0, false},
        {"down within", 4, 5, 1, 0, 3, 50, 0, 4, 2, 0, 0, {}, 1u << 2, false},
        {"down within, unpaged kind", 4, 5, 1, 2, 3, 50, 10, 4, 2, 0, 10, {}, 1u << 12, false},
        {"down from previous", 4, 7, 0, 0, 5, 50, 0, 1, 0, 1, 0, {}, 0, true},
        {"down bottom row", 4, 2, 4, 0, 5, 50, 0, 1, 4, 1, 0, {}, 0, false},
        {"next page kind 0", 0, 1, 0, 0, 5, 50, 10, 1, 0, 1, 15, {15}, 0, false},
        {"next page at the end", 0, 1, 0, 0, 5, 15, 10, 1, 0, 1, 10, {}, 0, false},
        {"next page kind 6, none received", 0, 1, 0, 6, 0, 50, 10, 1, 0, 1, 10, {}, 0, false},
        {"next page kind 4, four received", 0, 1, 0, 4, 4, 50, 10, 1, 0, 1, 10, {}, 0, false},
        {"next page kind 5", 0, 1, 0, 5, 5, 50, 10, 1, 0, 1, 15, {15}, 0, false},
        {"previous page kind 4 from 3", 0, 7, 0, 4, 5, 50, 3, 7, 0, 2, 0, {0}, 0, false},
        {"previous page kind 0", 0, 7, 0, 0, 5, 50, 10, 7, 0, 2, 5, {5}, 0, false},
        {"previous page at 0", 0, 7, 0, 0, 5, 50, 0, 7, 0, 0xEE, 0, {}, 0, false},
        {"previous page kind 2", 0, 7, 0, 2, 5, 50, 10, 7, 0, 2, 10, {}, 0, false},
        {"next page kind 6", 0, 1, 0, 6, 5, 50, 10, 1, 0, 1, 15, {15}, 0, false},
        {"next page kind 2", 0, 1, 0, 2, 5, 50, 10, 1, 0, 1, 10, {}, 0, false},
        {"page turn on a row", 0, 3, 0, 0, 5, 50, 10, 3, 0, 0xEE, 10, {}, 0, false},
        {"down from outside", 4, 0, 0, 0, 5, 50, 0, 0, 0, 0xEE, 0, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (u32 n = 0; n < 16; ++n) f.put32(kOnlineList + kShown + n * kRow + 0x34, 0);
        f.put8(kScreen + 0x34, static_cast<std::uint8_t>(c.cursor));
        f.put8(kHighlightedRow, static_cast<std::uint8_t>(c.row));
        f.put8(kOnlineList + 0x2611D, static_cast<std::uint8_t>(c.kind));
        f.put8(kOnlineList + 0x2611C, 0xEE);
        f.put32(0x672DDC, c.received);
        f.put32(0x672E00, c.total);
        f.put32(kScreen + 0x38, c.top);
        f.put8(kScreen + 0x27140, 0);
        f.put32(0x7D68D8, 0);
        empty_queue();
        pattern_page_send(f);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(c.action), 0u);
        // The cursor, the highlighted row, the list's edge byte, the page
        // start and the rows' highlight words as the case says; a page turn
        // asks for its page (table 231, its kind's page type), pending, and
        // kind 6 goes on as kind 0.
        test_support::GuestWrites writes;
        if (c.cursor_after != c.cursor) writes.u8(kScreen + 0x34, static_cast<std::uint8_t>(c.cursor_after));
        if (c.row_after != c.row) writes.u8(kHighlightedRow, static_cast<std::uint8_t>(c.row_after));
        if (c.edge != 0xEE) writes.u8(kOnlineList + 0x2611C, static_cast<std::uint8_t>(c.edge));
        if (c.top_after != c.top) writes.u32(kScreen + 0x38, c.top_after);
        for (u32 n = 0; n < 16; ++n)
            if (c.highlights >> n & 1) writes.u32(kOnlineList + kShown + n * kRow + 0x34, 1);
        for (u32 start : c.pages) {
            const u32 type = c.kind == 4 ? 2 : c.kind == 5 ? 4 : 1;  // kind 6 pages on as kind 0
            page_sent(writes, 231, type, start + 1, 5).u8(kScreen + 0x27140, 1).u32(0x7D68D8, 28);
            if (c.kind == 6) writes.u8(kOnlineList + 0x2611D, 0);
        }
        EXPECT_TRUE(diff.wrote(writes));
        EXPECT_EQ(only(0x4940D0, 0).size(), c.pages.size());  // the manager emptied once a request
        EXPECT_EQ(only(0x4249F0, 1).size(), c.sound ? 1u : 0u);
        if (!c.pages.empty()) {
            EXPECT_EQ(only(0x51C600, 0).size(), 1u);  // the list released and reset before the request
        }
        if (c.kind == 6 && !c.pages.empty()) {
            EXPECT_EQ(f.u8(kOnlineList + 0x2611D), 0u);
        }
        EXPECT_EQ(addresses().back(), 0x51EC80u);
    }
}

TEST_F(OnlineBoardBulk, ControlPollsWaitsChangesKindAndLeaves) {
    f.put8(kScreen + 0x34, 0);
    // The hint panel is made once while the cursor is outside the list; the
    // panel and the hints are their services' to show, nothing is stored.
    auto diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(control(12), 0u);
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
    EXPECT_EQ(configures(kScreen + 0x270A0).size(), 1u);
    EXPECT_EQ(hint_rows(), (std::vector<std::vector<u32>>{kPlainRow}));
    EXPECT_EQ(only(0x442F20, 2).at(0).args, (std::vector<u32>{0, 0}));
    f.put32(kScreen + 0x270A8, 5);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(control(12), 0u);
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
    EXPECT_TRUE(configures(kScreen + 0x270A0).empty());
    EXPECT_TRUE(hint_rows().empty());
    f.put8(kScreen + 0x34, 1);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(control(12), 0u);
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
    EXPECT_EQ(only(kUiReset, 0).at(0).ecx, kScreen + 0x270A0);
    EXPECT_EQ(hint_rows(), (std::vector<std::vector<u32>>{kPageRow}));

    // A request running: the waiting message's dots once per period.
    f.put8(kScreen + 0x27140, 1);
    putf(kScreen + 0x275D0, 100.0f);
    f.put32(kScreen + 0x275D4, 0);
    std::vector<std::string> shown;
    std::string dots;
    f.stand_in(0x48EE80, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        if (c.args[1] == 0x624CE8) {
            EXPECT_EQ(c.args[2], 0x7000000u + 1066);
            dots = text(c.args[3]);
        }
        return 0u;
    });
    // A period passed: the time taken (in single precision) and the dots
    // stepped, 0 after 3; else nothing stored.
    const struct {
        double t;
        bool step;
        u32 dots;
    } periods[] = {{100.2, false, 0}, {100.6, true, 1}, {100.8, false, 1},
                   {101.2, true, 2},  {101.8, true, 3},  {102.4, true, 0}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.t);
        now = p.t;
        dots = "-";
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        control(12);
        test_support::GuestWrites stepped;
        if (p.step) stepped.f32(kScreen + 0x275D0, static_cast<float>(p.t)).u32(kScreen + 0x275D4, p.dots);
        EXPECT_TRUE(diff->wrote(stepped));
        shown.push_back(dots);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"-", ".", "-", "..", "...", ""}));
    // The request completes (the record request's idle test, in the set,
    // finds no handle held and the reset's operation 9): the rows taken;
    // all five entries empty shows 1067.
    for (u32 at : {24u, 36u, 40u, 44u}) EXPECT_EQ(f.u32(0x98A708 + at), 0u) << at;
    f.put32(0x98A708 + 20, 9);
    for (u32 e : {0xFFFFFFFFu, 3u}) {
        for (u32 i = 0; i < 5; ++i) f.put32(kRecordManager + 64 * i + 0x14, i == 2 ? e : 0xFFFFFFFF);
        f.put8(kScreen + 0x27140, 1);
        for (u32 b = 1; b < 4; ++b) f.put8(kScreen + 0x27140 + b, 0xA5);  // so a wider clear of the byte shows
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        control(12);
        // Only the pending byte: the rows are the list's to take.
        EXPECT_TRUE(diff->wrote(test_support::GuestWrites().u8(kScreen + 0x27140, 0)));
        EXPECT_EQ(only(0x51E140, 1).size(), 5u);
        EXPECT_EQ(prints().back(), e == 0xFFFFFFFF ? 0x7000000u + 1067 : 0x6255D5u);
    }
    // A kind change restarts the view when the filter answers it changed.
    for (u32 answer : {0u, 1u}) {
        SCOPED_TRACE(answer);
        filter = answer;
        f.put8(kScreen + 0x34, 7);
        f.put32(kScreen + 0x38, 20);
        f.put8(kOnlineList + 0x2611D, 4);
        f.put32(0x7D68D8, 0);
        f.put8(kScreen + 0x27140, 0);
        empty_queue();
        pattern_page_send(f);
        diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
        control(6);
        // A change restarts the view: from the top, the cursor outside the
        // list, kind 4's first page asked for, pending.
        test_support::GuestWrites restarted;
        if (answer)
            page_sent(restarted, 231, 2, 1, 5).u32(0x7D68D8, 28).u8(kScreen + 0x34, 0).u32(kScreen + 0x38, 0).u8(
                kScreen + 0x27140, 1);
        EXPECT_TRUE(diff->wrote(restarted));
        EXPECT_EQ(only(0x51F460, 5).at(0).args, (std::vector<u32>{20, 1, 1, 1, 0}));
        // The row after the change: the page row for the page buttons, else the plain row.
        EXPECT_EQ(hint_rows().back(), answer ? kPlainRow : kPageRow);
    }
    // Leaving, and the flag dropping: result 2, then 2 at once on every
    // call, storing nothing more. The flag byte's neighbours and the result
    // word hold a pattern, so each store shows whole.
    for (u32 a : {0x3Cu, 0x3Eu, 0x3Fu}) f.put8(kScreen + a, 0xA5);
    const test_support::GuestWrites left = test_support::GuestWrites().u8(kScreen + 0x3D, 1).u32(kScreen + 0x40, 2);
    f.put32(kScreen + 0x40, 0xA5A5A5A5);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    control(1);
    EXPECT_TRUE(diff->wrote(left));
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(control(12), 2u);
    EXPECT_TRUE(diff->wrote(test_support::GuestWrites()));
    EXPECT_TRUE(only(0x442F20, 2).empty());
    f.put8(kScreen + 0x3D, 0);
    f.put32(kScreen + 0x40, 0xA5A5A5A5);
    f.put8(0x7D68BC, 0);
    diff = std::make_unique<test_support::GuestDiff>(test_support::GuestDiff::writable(f.memory));
    EXPECT_EQ(control(12), 0u);
    EXPECT_TRUE(diff->wrote(left));
    EXPECT_EQ(control(12), 2u);
}

// Row 15's highlight word lies inside the list; an index past it writes nothing.
TEST_F(OnlineBoardBulk, HighlightedRowsOutsideTheListWriteNothing) {
    const u32 after = kOnlineList + kShown + 16 * kRow + 0x34;
    f.block(after & ~0xFFFu, 0x2000);
    // Up from a row: the highlight moves to page start + row - 1.
    for (const auto& [top, row, mask] :
         {std::tuple<u32, u32, u32>{12, 3, 1u << 14}, {13, 3, 1u << 15}, {14, 3, 0}, {40, 2, 0}}) {
        SCOPED_TRACE(top);
        for (u32 n = 0; n <= 16; ++n) f.put32(kOnlineList + kShown + n * kRow + 0x34, 0);
        f.put8(kScreen + 0x34, 4);
        f.put8(kHighlightedRow, static_cast<std::uint8_t>(row));
        for (u32 b = 1; b < 4; ++b) f.put8(kHighlightedRow + b, 0xA5);  // so a wider store of the row shows
        f.put8(kOnlineList + 0x2611D, 2);  // not paged: page start + row
        f.put32(kScreen + 0x38, top);
        f.put32(0x672DDC, 5);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        control(2);
        // The highlighted row moved up and the state 5; a row inside the
        // list lit, none outside it (the word after the list kept).
        test_support::GuestWrites writes;
        writes.u8(kHighlightedRow, static_cast<std::uint8_t>(row - 1)).u8(kScreen + 0x34, 5);
        for (u32 n = 0; n < 16; ++n)
            if (mask >> n & 1) writes.u32(kOnlineList + kShown + n * kRow + 0x34, 1);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
