// The ranking list widget, seen through the call log of its UI requests:
// construct and the resets by kind with the list title, fill (the copy of
// bank A, the phases, the page of row plates, rows past the count), the
// tick (the sprites of a visible row, the row movement, the page arrows),
// scroll, the filter step and both releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tests/frontend/rankings_fixture.h"

namespace {

using namespace velora::rankings_fixture;
namespace ur = velora::platform::ui_resource;
namespace tw = velora::platform::text_widget;
using velora::platform::frontend_text_value_48eec0;

// These are the values a log entry carries in `routine`. at() and lines() print them as six hex
// digits, so a tick request of the object at offset 0 reads "4659F0@0".
constexpr u32 kConstruct = 0x465160, kReset = 0x465250, kConfigure = 0x465860, kCommit = 0x465970,
              kTick = 0x4659F0, kMatrix = 0x4287B0;

// Gives offsets from the start of the list, because the fixture sets log_base to the list's first
// byte. Logged objects and these offsets therefore compare directly, in either bank.
std::size_t row_at(std::size_t bank, int i, std::size_t offset) { return bank + rk::row::kSize * i + offset; }
const std::size_t kA = rk::list::kBankA, kB = rk::list::kBankB, kFrame = rk::list::kFrame;

std::string title(Rig& r) { return std::string(frontend_text_value_48eec0(r.list().sub(rk::list::kTitle, tw::kSize))); }

TEST(RankingsList, ConstructBuildsThirtyRowsAndTheFrameThenResetsAsKindThree) {
    Rig r;
    // Called directly and not through Rig::construct(), which would empty the log that is checked
    // here.
    ASSERT_TRUE(rk::frontend_rankings_list_construct_51e080(r.list(), r.sv));
    const std::vector<std::string> got = lines(r.log);
    // 2 banks x 15 rows x 10 resources, plus the list frame, make 301. Within a row the resources
    // lie 160 bytes apart, so the tenth is at 3596 + 9 x 160 = 5036, and bank B starts at entry 15
    // x 10 = 150.
    ASSERT_EQ(got.size(), 301u);
    // Bank A's rows, then bank B's, each its ten resources in order, then
    // the frame; the reset of kind 3 starts nothing.
    EXPECT_EQ(got[0], at(kConstruct, row_at(kA, 0, 3596)));
    EXPECT_EQ(got[9], at(kConstruct, row_at(kA, 0, 5036)));
    EXPECT_EQ(got[149], at(kConstruct, row_at(kA, 14, 5036)));
    EXPECT_EQ(got[150], at(kConstruct, row_at(kB, 0, 3596)));
    EXPECT_EQ(got[300], at(kConstruct, kFrame));
    const Bytes l = r.list();
    EXPECT_EQ(l.u32(rk::list::kFrameTable), 0x5E70F8u);
    EXPECT_EQ(l.i32(rk::list::kKind), 3);
    EXPECT_EQ(l.i32(rk::list::kKindCopy), 3);
    EXPECT_EQ(rk::get8(l, rk::list::kConstructed), 1);
    // Zero here, whereas a reset of kind 3 with the construct flag off leaves 1, as ResetByKind
    // shows.
    EXPECT_EQ(rk::get8(l, rk::list::kPlain), 0);
    EXPECT_EQ(Rig::handle(l.sub(kFrame, 160)), -1);
    EXPECT_EQ(title(r), "RANKINGS");
    EXPECT_EQ(l.u32(rk::list::kTitle + tw::kMode), 11u);
    EXPECT_EQ(l.u32(rk::list::kTitle + tw::kColour), 0xFF3F474Au);
    EXPECT_EQ(l.u32(rk::list::kTitle + tw::kFont), 9u);
}

// Two kinds of refusal: a list one byte short ends in std::out_of_range from the bounds check,
// while a missing last_action is an rk::Fault carrying an address. fault_of catches only the
// second sort, so the first needs EXPECT_THROW.
TEST(RankingsList, ConstructNeedsTheWholeList) {
    Rig r;
    EXPECT_THROW(rk::frontend_rankings_list_construct_51e080(r.list().sub(0, rk::list::kSize - 1), r.sv),
                 std::out_of_range);
    r.sv.last_action = nullptr;
    EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_construct_51e080(r.list(), r.sv); }), 0x48E590u);
}

// `scene` is the scene the frame is configured with, and `scene_word` the small number the list
// keeps for it in kScene: 6 goes with 0x44002D, 5 with 0x440029 and 0 with no start. The last
// three are flag bytes of the list after the reset.
struct ResetCase {
    std::int32_t kind;
    bool construct;
    u32 scene;  // 0: the frame is not started
    std::int32_t scene_word;
    std::uint8_t six, plain, constructed;
};

// Kinds 3, 5 and 6 start no frame, kinds 4 and 6 set the six-row flag, and the outer values -1 and
// 7 come out like kind 0. The construct flag changes the plain flag for kind 2 but not for kind 0,
// which is why both are listed with it.
TEST(RankingsList, ResetByKind) {
    const ResetCase cases[] = {
        {0, false, 0x44002D, 6, 0, 1, 1}, {1, false, 0x440029, 5, 0, 1, 1}, {2, false, 0x44002D, 6, 0, 1, 1},
        {3, false, 0, 0, 0, 1, 1},        {4, false, 0x44002D, 6, 1, 1, 1}, {5, false, 0, 0, 0, 1, 1},
        {6, false, 0, 0, 1, 1, 1},        {7, false, 0x44002D, 6, 0, 1, 1}, {-1, false, 0x44002D, 6, 0, 1, 1},
        {0, true, 0x44002D, 6, 0, 1, 1},  {2, true, 0x44002D, 6, 0, 0, 1},
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " construct " << c.construct);
        Rig r;
        r.construct();
        // Leftovers a reset clears.
        const Bytes l = r.list();
        l.puti(rk::list::kCount, 4);
        rk::put8(l, rk::list::kArrows, 2);
        l.putf(rk::list::kStep, 1.5f);
        rk::put8(l, rk::list::kTitleVisible, 1);
        // The first record of bank A and the last of bank B are the two ends of the thirty, so a
        // reset loop that stops short at either end is noticed.
        l.puti(rk::list::kBankA + rk::row::kHighlight, 1);
        l.puti(rk::list::kBankB + rk::row::kSize * 14 + rk::row::kHighlight, 1);
        ASSERT_TRUE(rk::frontend_rankings_list_reset_51c440(l, c.kind, c.construct, r.sv));
        if (c.scene == 0) {
            EXPECT_TRUE(r.log.empty());
            EXPECT_EQ(Rig::handle(l.sub(kFrame, 160)), -1);
        } else {
            // lines() prints words in decimal, so 1.0f appears as its bit pattern, 1065353216. The
            // "0 10" after the scene is the first and last frame; the commit carries only zero
            // words.
            const std::vector<std::string> want = {
                at(kConfigure, kFrame) + " " + std::to_string(c.scene) + " 0 10 8 3 0 0 " +
                    std::to_string(fbits(1.0f)),
                at(kCommit, kFrame) + " 0 0 0 0 0 0 0 0"};
            EXPECT_EQ(lines(r.log, 8), want);
            EXPECT_GE(Rig::handle(l.sub(kFrame, 160)), 0);
        }
        EXPECT_EQ(l.i32(rk::list::kScene), c.scene_word);
        EXPECT_EQ(rk::get8(l, rk::list::kSixRows), c.six);
        EXPECT_EQ(rk::get8(l, rk::list::kPlain), c.plain);
        EXPECT_EQ(rk::get8(l, rk::list::kConstructed), c.constructed);
        EXPECT_EQ(l.i32(rk::list::kKind), c.kind);
        EXPECT_EQ(l.i32(rk::list::kKindCopy), c.kind);
        EXPECT_EQ(l.i32(rk::list::kCount), 0);
        EXPECT_EQ(rk::get8(l, rk::list::kArrows), 0);
        EXPECT_EQ(l.u32(rk::list::kStep), 0u);
        EXPECT_EQ(rk::get8(l, rk::list::kTitleVisible), 0);
        EXPECT_EQ(l.i32(rk::list::kBankA + rk::row::kHighlight), 0);
        EXPECT_EQ(l.i32(rk::list::kBankB + rk::row::kSize * 14 + rk::row::kHighlight), 0);
    }
}

// These kinds neither start the frame nor release it. A sprite started by an earlier kind 0 reset
// keeps its handle through all three resets, so changing to such a kind does not by itself hide
// the old frame.
TEST(RankingsList, ResetsOfKindsThreeFiveAndSixLeaveTheFrameAsItWas) {
    Rig r;
    r.construct();
    ASSERT_TRUE(rk::frontend_rankings_list_reset_51c440(r.list(), 0, false, r.sv));
    const std::int32_t shown = Rig::handle(r.list().sub(kFrame, 160));
    ASSERT_GE(shown, 0);
    for (std::int32_t kind : {3, 5, 6}) {
        r.log.clear();
        ASSERT_TRUE(rk::frontend_rankings_list_reset_51c440(r.list(), kind, false, r.sv));
        EXPECT_TRUE(r.log.empty());
        EXPECT_EQ(Rig::handle(r.list().sub(kFrame, 160)), shown);
    }
}

// `fault` is the address expected from the reset, 0 for none. When `shown` is null the title is
// not looked at.
struct TitleCase {
    const char* text;
    const char* shown;  // null: refused
    u32 fault;
};

// One %d is allowed and receives 835, the number of the title text itself, and %% becomes a single
// percent sign: "100%% %d" gives "100% 835". A second %d, a %s or a percent sign at the end is
// refused with a fault. An empty text is accepted and shows as empty.
TEST(RankingsList, TitleTextIsFormattedOnlyByItsPercentRules) {
    const TitleCase cases[] = {
        {"RANKINGS", "RANKINGS", 0},     {"TOP %d", "TOP 835", 0},   {"100%% %d", "100% 835", 0},
        {"%d%d", nullptr, 0x48F280},     {"A %s", nullptr, 0x48F280}, {"END%", nullptr, 0x48F280},
        {"", "", 0},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.text);
        Rig r;
        r.construct();
        // sv.texts points at this member, so assigning a new table in place is enough and the
        // services need no rebuilding. The construct before it has already formatted the default
        // title.
        r.texts = text_table(c.text);
        const u32 f = fault_of([&] { rk::frontend_rankings_list_reset_51c440(r.list(), 3, false, r.sv); });
        EXPECT_EQ(f, c.fault);
        if (c.shown != nullptr) {
            EXPECT_EQ(title(r), c.shown);
        }
    }
}

TEST(RankingsList, ResetRefusesWithoutFontsOrTitleText) {
    Rig r;
    r.construct();
    r.sv.fonts = nullptr;
    EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_reset_51c440(r.list(), 0, false, r.sv); }), 0x42CA60u);
    // Rebuilds the record, which puts back the fonts pointer cleared above. Otherwise the next
    // reset could fault for the fonts and never show what a missing text does.
    r.services();
    r.texts = text_table("X", 835);  // texts 0 to 834 only
    EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_reset_51c440(r.list(), 0, false, r.sv); }), 0x465EB0u);
    r.sv.texts = nullptr;
    // No table at all gives the same address as a table too short to hold text 835.
    EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_reset_51c440(r.list(), 0, false, r.sv); }), 0x465EB0u);
}

// The requests of one row that fill shows: its plate configured and
// committed at 36 i - 100, then its other cells reset.
std::vector<std::string> shown_row(int i) {
    // Row 0 stands at y = -100 and row 1 at -64. The plate is configured with frames 0 to 10,
    // unlike the tick, which later configures it with a single still frame.
    std::vector<std::string> out = {
        at(kConfigure, row_at(kB, i, 3596)) + " " + std::to_string(0x440023) + " 0 10 4 3 " +
            std::to_string(fbits(99.0f)) + " " + std::to_string(fbits(36.0f * i - 100.0f)),
        at(kCommit, row_at(kB, i, 3596)) + " 0 0 0 0 0 0 0"};
    // The order is that of the requests, not of the offsets: 4236 comes before 3916. The resource
    // at 3756 is missing because fill makes no request for it. With the two plate requests a shown
    // row makes ten entries.
    for (std::size_t offset : {4236, 3916, 4076, 4396, 4556, 4716, 4876, 5036})
        out.push_back(at(kReset, row_at(kB, i, offset)) + " 0 0 0 0 0 0 0");
    return out;
}

// The page has six rows when the reset set the six-row flag (kind 4) and five otherwise. Without
// the limit flag fill does not look at the count, so even an empty list gets all its plates, in
// ascending row order.
TEST(RankingsList, FillOfAnEmptyListStillShowsAPageOfRowPlates) {
    for (std::int32_t kind : {3, 4}) {
        SCOPED_TRACE(kind);
        Rig r;
        r.construct();
        ASSERT_TRUE(rk::frontend_rankings_list_reset_51c440(r.list(), kind, false, r.sv));
        r.log.clear();
        ASSERT_TRUE(rk::frontend_rankings_list_fill_51f280(r.list(), 0, 0, false, r.sv));
        const int rows = kind == 4 ? 6 : 5;
        std::vector<std::string> want;
        for (int i = 0; i < rows; ++i) {
            const std::vector<std::string> row = shown_row(i);
            want.insert(want.end(), row.begin(), row.end());
        }
        EXPECT_EQ(lines(r.log, 7), want);
        for (int i = 0; i < 15; ++i) EXPECT_EQ(r.row_b(i).u32(rk::row::kVisible), i < rows ? 1u : 0u) << i;
        // The limit flag holds the page to the rows there are.
        r.log.clear();
        // With a count of 0 the page is empty, and fill makes no request even for the plates the
        // first call started.
        ASSERT_TRUE(rk::frontend_rankings_list_fill_51f280(r.list(), 0, 0, true, r.sv));
        EXPECT_TRUE(r.log.empty());
    }
}

// Phases 0 to 3 and 7 to 10 copy bank A into bank B, while 4 to 6 leave bank B's contents alone.
// The position, target, velocity and visibility of the row are set in every phase, which the
// checks after the byte loop hold for both groups.
TEST(RankingsList, FillCopiesBankAByPhaseAndAlwaysRepositions) {
    for (int phase = 0; phase <= 10; ++phase) {
        SCOPED_TRACE(phase);
        Rig r;
        r.construct();
        const Bytes l = r.list();
        // Row 0 of bank A: every byte below the resources numbered, bank B's
        // row 0 all 0xEE there.
        for (std::size_t k = rk::row::kIndex; k < rk::row::kPlate; ++k) {
            // The multiplier is odd, so the pattern runs through all 256 byte values before it
            // repeats, and a copy that lands a few bytes off shows up.
            r.row_a(0).data[k] = static_cast<std::uint8_t>(k * 7 + 1);
            r.row_b(0).data[k] = 0xEE;
        }
        // Must follow the byte pattern, which would otherwise overwrite the index, kind, frames
        // and positions. Both banks get the same row, so these fields are valid whether or not the
        // phase copies.
        r.put_row(kA, 0, 1, {114, 0, 36, 38, 64, 67, 92, 92});
        r.put_row(kB, 0, 1, {114, 0, 36, 38, 64, 67, 92, 92});
        // A leftover speed in bank B; fill has to bring it to zero even in the phases that copy
        // nothing.
        r.row_b(0).putf(rk::row::kVelocity + 4, 2.0f);
        l.puti(rk::list::kCount, 1);
        ASSERT_TRUE(rk::frontend_rankings_list_fill_51f280(l, static_cast<std::int8_t>(phase), 1, false, r.sv));
        const bool copies = phase <= 3 || phase >= 7;
        const Bytes a = r.row_a(0), b = r.row_b(0);
        // The bytes past the movement fields: copied, but for the padding.
        std::vector<std::size_t> kept = {97, 101, 102, 103};
        // Each text widget keeps its first four bytes and a few near its end, so the copy goes
        // field by field. Replacing it with one block copy of the row would overwrite these bytes
        // and fail here.
        for (std::size_t w : {rk::row::kTextA, rk::row::kTextB, rk::row::kTextC})
            for (std::size_t k : {0, 1, 2, 3, 1102, 1103, 1137, 1138, 1139}) kept.push_back(w + k);
        // Starts at 96 because the movement fields below it are rewritten after the copy and
        // cannot be compared with bank A.
        for (std::size_t k = 96; k < rk::row::kPlate; ++k) {
            const bool keep = !copies || std::find(kept.begin(), kept.end(), k) != kept.end();
            ASSERT_EQ(b.data[k], keep ? 0xEE : a.data[k]) << k;
        }
        // Placed for top row 1: y = 36 x 0 - 100 - 36, still, moving; and
        // off the page (rows 1 to 5 are shown).
        EXPECT_EQ(b.f32(rk::row::kPosition), 99.0f);
        EXPECT_EQ(b.f32(rk::row::kPosition + 4), -136.0f);
        EXPECT_EQ(b.f32(rk::row::kTarget + 4), -136.0f);
        EXPECT_EQ(b.f32(rk::row::kVelocity + 4), 0.0f);
        EXPECT_EQ(b.u32(rk::row::kMoving), 1u);
        EXPECT_EQ(b.u32(rk::row::kVisible), 0u);
        // Row 1 is on the page although the count is 1: the limit flag is off.
        EXPECT_EQ(r.row_b(1).u32(rk::row::kVisible), 1u);
    }
}

// A bank has fifteen records, so top row 10 is the last that fits a page of five (rows 10 to 14).
TEST(RankingsList, FillTouchesRowsPastTheCountUpToTheLastRecord) {
    Rig r;
    r.construct();
    ASSERT_TRUE(rk::frontend_rankings_list_fill_51f280(r.list(), 4, 10, false, r.sv));
    EXPECT_EQ(r.row_b(14).u32(rk::row::kVisible), 1u);
    // Rows 11 to 15: the sixteenth does not exist.
    r.log.clear();
    EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_fill_51f280(r.list(), 4, 11, false, r.sv); }), 0x51F280u);
    // The range is not checked beforehand: rows 11 to 14 are shown in full, ten requests each,
    // before the step to row 15 faults. A caller that catches the fault is left with a page partly
    // shown.
    EXPECT_EQ(r.log.size(), 4u * 10u);
}

// A list with one shown row of `kind` at index 0.
void one_row(Rig& r, std::int32_t kind, const std::array<std::int32_t, 8>& frames) {
    r.construct();
    // The row goes into bank A because fill at phase 0 copies that bank into bank B, the one the
    // tick draws from. Count and limit flag together hold the page to this single row.
    r.put_row(kA, 0, kind, frames);
    r.list().puti(rk::list::kCount, 1);
    ASSERT_TRUE(rk::frontend_rankings_list_fill_51f280(r.list(), 0, 0, true, r.sv));
    r.log.clear();
}

// Cuts each line at its first space, which leaves "routine@object", so that the order of requests
// can be compared apart from their words.
std::vector<std::string> routines_and_objects(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& s : log) out.push_back(s.substr(0, s.find(' ')));
    return out;
}

// A tick works through the row in four passes: nine tick requests, nine resets, a configure and
// commit for each cell to be shown, then a matrix for each cell that holds a sprite. The resets
// come before the new starts, or they would drop the sprites just started.
TEST(RankingsList, TickRestartsEveryCellOfAVisibleRowAndPushesItsMatrices) {
    Rig r;
    one_row(r, 0, {94, 0, 36, 38, 64, 67, 92, 92});
    // The row's velocity is zero and its target equals its position, so the step does not shift
    // it: x and y below stay 99 and -100.
    r.list().putf(rk::list::kStep, 0.5f);
    ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv));
    auto o = [](std::size_t offset) { return row_at(kB, 0, offset); };
    std::vector<std::string> want;
    for (std::size_t k : {3596, 3916, 4076, 4396, 4236, 4556, 4716, 4876, 5036}) want.push_back(at(kTick, o(k)));
    for (std::size_t k : rk::Drawn) want.push_back(at(kReset, o(k)));
    want.push_back(at(kConfigure, o(3596)));
    want.push_back(at(kCommit, o(3596)));
    for (std::size_t k : {3916, 4396, 4236, 4556, 4716, 4876, 5036}) {
        want.push_back(at(kConfigure, o(k)));
        want.push_back(at(kCommit, o(k)));
    }
    // The resource at 4076 was reset and not started again for this row kind, so it has no sprite
    // to place.
    for (std::size_t k : rk::Drawn)
        if (k != 4076) want.push_back(at(kMatrix, o(k)));
    EXPECT_EQ(routines_and_objects(lines(r.log, 1)), want);

    // The words: the plate not highlighted (frame 10, looping), each cell its
    // frame-table entry at the row's place.
    auto words = [&](std::size_t i, std::size_t n) {
        // Takes the first n words of log entry i.
        return std::vector<u32>(r.log[i].words.begin(), r.log[i].words.begin() + n);
    };
    const u32 one = fbits(1.0f), x = fbits(99.0f), y = fbits(-100.0f);
    // Entry 18 is the first after 9 ticks and 9 resets. Configure and commit alternate from there,
    // so the configures stand at 18, 20, 22 and so on up to 32.
    EXPECT_EQ(words(18, 11), (std::vector<u32>{0x440023, 10, 10, 4, 0, x, y, one, one, one, 0}));
    EXPECT_EQ(words(20, 11), (std::vector<u32>{0x440030, 0, 0, 8, 0, x, y, one, one, one, 0}));  // rank 94
    // The resource at 4396 is started before the one at 4236, so frame index 38 is seen here ahead
    // of 36.
    EXPECT_EQ(words(22, 5), (std::vector<u32>{0x440026, 0, 0, 8, 0}));                          // car 38
    EXPECT_EQ(words(24, 5), (std::vector<u32>{0x440025, 0, 0, 8, 0}));                          // flag 36
    EXPECT_EQ(words(26, 5), (std::vector<u32>{0x440027, 0, 0, 9, 0}));                          // flag 64
    EXPECT_EQ(words(28, 5), (std::vector<u32>{0x440028, 0, 0, 9, 0}));                          // class 67
    EXPECT_EQ(words(30, 5), (std::vector<u32>{0x44002F, 0, 0, 9, 0}));                          // 92
    // The matrices carry the row's position.
    const rk::LogEntry& m = r.log.back();
    EXPECT_EQ(m.words[1], fbits(99.0f));
    EXPECT_EQ(m.words[2], fbits(-100.0f));
    // The first word of a matrix entry is the sprite's handle. Elements 12 and 13 of the sprite's
    // matrix hold its x and y.
    const auto* sprite = r.sprites->get(m.words[0]);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->matrix[12], 99.0f);
    EXPECT_EQ(sprite->matrix[13], -100.0f);
}

// Offsets are relative to the row. `matrices` counts the plate as well, so it equals 1 + started -
// uncommitted: for kind 0 that is 1 + 7 - 1 = 7.
struct CellCase {
    std::int32_t kind;
    std::int32_t rank;
    std::vector<std::size_t> ticked;     // after the plate
    std::vector<std::size_t> started;    // configured, in order
    std::vector<std::size_t> uncommitted;
    std::size_t matrices;  // sprites the row holds afterwards
};

// Row kind and rank index together decide the cells. Only kind 2 here starts 4076, kinds 3 and 5
// start just two cells, kind 4 omits 4876 and kind 8 omits 5036. Kind 0 leaves 3916 uncommitted at
// index 114, though at 94 in the test above it is ticked and committed.
TEST(RankingsList, TickCellsByRowKind) {
    const CellCase cases[] = {
        {0, 114, {4076, 4396, 4236, 4556, 4716, 4876, 5036}, {3916, 4396, 4236, 4556, 4716, 4876, 5036}, {3916}, 7},
        {1, 114, {4076, 4396, 4236, 4556, 4716, 4876, 5036}, {3916, 4396, 4236, 4556, 4716, 4876, 5036}, {}, 8},
        {2, 20, {4076, 4396, 4236, 4556, 4716, 4876, 5036}, {3916, 4076, 4396, 4236, 4556, 4716, 4876, 5036}, {}, 9},
        {3, 94, {3916, 4076, 4396}, {3916, 4396}, {}, 3},
        {4, 114, {4076, 4396, 4236, 4556, 4716, 4876, 5036}, {3916, 4396, 4236, 4556, 4716, 5036}, {}, 7},
        {5, 113, {3916, 4076, 4396}, {3916, 4396}, {}, 3},
        {8, 94, {4076, 4396, 4236, 4556, 4716, 4876, 5036}, {3916, 4396, 4236, 4556, 4716, 4876}, {}, 7},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.kind);
        Rig r;
        one_row(r, c.kind, {c.rank, 120, 36, 38, 64, 67, 92, 92});
        ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv));
        std::vector<std::string> ticked, started, uncommitted;
        for (std::size_t i = 0; i < r.log.size(); ++i) {
            const rk::LogEntry& e = r.log[i];
            // Turns the list offset into an offset within row 0 of bank B, the only row that makes
            // requests here; the list frame has no sprite after a construct and stays silent.
            const std::size_t offset = e.object - row_at(kB, 0, 0);
            if (offset == 3596) continue;
            if (e.routine == kTick) ticked.push_back(std::to_string(offset));
            if (e.routine == kConfigure) {
                started.push_back(std::to_string(offset));
                // A commit has to be the very next entry to count for this configure. The size
                // check comes first so that a configure at the end of the log does not read past
                // it.
                if (i + 1 >= r.log.size() || r.log[i + 1].routine != kCommit)
                    uncommitted.push_back(std::to_string(offset));
            }
        }
        auto text = [](const std::vector<std::size_t>& v) {
            std::vector<std::string> s;
            for (std::size_t x : v) s.push_back(std::to_string(x));
            return s;
        };
        EXPECT_EQ(ticked, text(c.ticked));
        EXPECT_EQ(started, text(c.started));
        EXPECT_EQ(uncommitted, text(c.uncommitted));
        // Every drawn resource that holds a sprite gets the row's matrix.
        const auto matrices = std::count_if(r.log.begin(), r.log.end(),
                                            [](const rk::LogEntry& e) { return e.routine == kMatrix; });
        EXPECT_EQ(static_cast<std::size_t>(matrices), c.matrices);
    }
}

// The table's entries run from 0 to 149, so 150 is the first index past it and -1 the first before
// it. The fill inside one_row accepts both values; the fault comes only when the tick looks the
// frame up.
TEST(RankingsList, TickRefusesAFrameIndexPastTheTable) {
    Rig r;
    one_row(r, 1, {150, 0, 36, 38, 64, 67, 92, 92});
    EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv); }), 0x51DB70u);
    Rig n;
    one_row(n, 1, {-1, 0, 36, 38, 64, 67, 92, 92});
    EXPECT_EQ(fault_of([&] { rk::frontend_rankings_list_tick_51ec80(n.list(), n.sv); }), 0x51DB70u);
}

TEST(RankingsList, HighlightedRowShowsPlateFrameEleven) {
    Rig r;
    one_row(r, 1, {114, 0, 36, 38, 64, 67, 92, 92});
    // Set on bank B after the fill, since the tick reads that bank. The plate then holds still on
    // frame 11 where a plain row has frame 10.
    r.row_b(0).puti(rk::row::kHighlight, 1);
    ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv));
    // The plate is configured before the other cells, so the first configure in the log is the
    // plate's.
    const auto plate_at = std::find_if(r.log.begin(), r.log.end(), [](const rk::LogEntry& e) { return e.routine == kConfigure; });
    ASSERT_NE(plate_at, r.log.end());
    const rk::LogEntry& plate = *plate_at;
    ASSERT_EQ(plate.routine, kConfigure);
    EXPECT_EQ(plate.words[1], 11u);
    EXPECT_EQ(plate.words[2], 11u);
}

// `arrives_after` is the number of the tick, counted from 1, on which kMoving drops to 0.
struct MoveCase {
    float vx, vy, tx, ty;
    float step;
    std::vector<std::pair<float, float>> positions;  // after each tick
    int arrives_after;
};

// Each tick adds velocity x step, and the target is taken over only when both axes have reached
// it. With speed 1 and step 0.75, y goes 0.75 and then, 1.5 being past the target, 1.0. In the
// fourth case x overshoots to 103 and stays there for one tick, until y reaches 2 and both snap to
// (100, 2).
TEST(RankingsList, RowMovementStepsUntilBothAxesArrive) {
    const MoveCase cases[] = {
        // Zero velocity arrives on the first tick, wherever the target is.
        {0.0f, 0.0f, 10.0f, 20.0f, 1.0f, {{10.0f, 20.0f}}, 1},
        {0.0f, 1.0f, 99.0f, 1.0f, 0.75f, {{99.0f, 0.75f}, {99.0f, 1.0f}}, 2},
        {0.0f, -1.0f, 99.0f, -1.0f, 0.75f, {{99.0f, -0.75f}, {99.0f, -1.0f}}, 2},
        // x arrives first but the row moves on until y does.
        {4.0f, 1.0f, 100.0f, 2.0f, 1.0f, {{103.0f, 1.0f}, {100.0f, 2.0f}}, 2},
        // 0.1 steps in single precision.
        {0.0f, 0.1f, 99.0f, 0.25f, 1.0f, {{99.0f, 0.1f}, {99.0f, 0.2f}, {99.0f, 0.25f}}, 3},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vx << "," << c.vy);
        Rig r;
        r.construct();
        // No fill runs in this test: a count of 1 is enough for the tick to move row 0.
        r.list().puti(rk::list::kCount, 1);
        const Bytes b = r.row_b(0);
        b.putf(rk::row::kPosition, 99.0f);
        b.putf(rk::row::kPosition + 4, 0.0f);
        b.putf(rk::row::kTarget, c.tx);
        b.putf(rk::row::kTarget + 4, c.ty);
        b.putf(rk::row::kVelocity, c.vx);
        b.putf(rk::row::kVelocity + 4, c.vy);
        b.put32(rk::row::kMoving, 1);
        r.list().putf(rk::list::kStep, c.step);
        for (std::size_t t = 0; t < c.positions.size(); ++t) {
            ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv));
            // The tick also hands the list's step down to the row, where it can be read back.
            EXPECT_EQ(b.f32(rk::row::kStep), c.step);
            EXPECT_EQ(b.f32(rk::row::kPosition), c.positions[t].first) << t;
            EXPECT_EQ(b.f32(rk::row::kPosition + 4), c.positions[t].second) << t;
            EXPECT_EQ(b.u32(rk::row::kMoving), static_cast<int>(t) + 1 >= c.arrives_after ? 0u : 1u) << t;
        }
    }
}

// Arrow values 0 to 2 choose the still frame 10 + value, in the scene that belongs to the list's
// kind. Other values, such as 3 or 200, only reset the frame and start nothing in its place.
TEST(RankingsList, PageArrowsOnTheListFrame) {
    struct Case {
        std::int32_t kind;
        std::uint8_t arrows;
        u32 scene;  // 0: left reset
        u32 frame;
    };
    const Case cases[] = {{1, 0, 0x440029, 10}, {1, 1, 0x440029, 11}, {1, 2, 0x440029, 12},
                          {4, 1, 0x44002D, 11}, {1, 3, 0, 0},         {0, 200, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << int(c.arrows));
        Rig r;
        r.construct();
        // Has to come before the arrows are set, because a reset clears them. It also starts the
        // frame, without which the tick would not touch it.
        ASSERT_TRUE(rk::frontend_rankings_list_reset_51c440(r.list(), c.kind, false, r.sv));
        rk::put8(r.list(), rk::list::kArrows, c.arrows);
        r.log.clear();
        // A list without rows: the tick touches only the frame.
        ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv));
        std::vector<std::string> want = {at(kReset, kFrame) + " 0 0 0"};
        if (c.scene != 0) {
            want.push_back(at(kConfigure, kFrame) + " " + std::to_string(c.scene) + " " + std::to_string(c.frame) +
                           " " + std::to_string(c.frame));
            want.push_back(at(kCommit, kFrame) + " 0 0 0");
        }
        EXPECT_EQ(lines(r.log, 3), want);
        if (c.scene == 0) {
            // Left invisible: the next tick finds no sprite and stays away.
            r.log.clear();
            ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv));
            EXPECT_TRUE(r.log.empty());
        }
    }
}

// The construct ends with a kind 3 reset, which starts no frame, so the handle is still -1 and the
// tick has nothing to restart.
TEST(RankingsList, FrameOfAFreshListIsLeftAloneByTheTick) {
    Rig r;
    r.construct();
    ASSERT_TRUE(rk::frontend_rankings_list_tick_51ec80(r.list(), r.sv));
    EXPECT_TRUE(r.log.empty());
}

TEST(RankingsList, ScrollMovesEveryRowAndShowsOnePage) {
    Rig r;
    r.construct();
    const Bytes l = r.list();
    l.puti(rk::list::kCount, 0);
    // With no rows, scrolling does nothing and makes no request.
    rk::list_scroll(l, 0, 1, false, r.sv);
    EXPECT_TRUE(r.log.empty());

    l.puti(rk::list::kCount, 7);
    for (int i = 0; i < 7; ++i) r.put_row(kB, i, 1, {114, 0, 36, 38, 64, 67, 92, 92});
    rk::list_scroll(l, 1, 1, false, r.sv);
    std::vector<std::string> want;
    // Only the rows off the page, 0 and 6 around the shown rows 1 to 5, are reset. The scroll
    // makes no request for the shown rows either, beyond setting their visible flag.
    for (int i : {0, 6})
        for (std::size_t k : rk::Drawn) want.push_back(at(kReset, row_at(kB, i, k)));
    EXPECT_EQ(routines_and_objects(lines(r.log, 1)), want);
    for (int i = 0; i < 7; ++i) {
        const Bytes b = r.row_b(i);
        EXPECT_EQ(b.u32(rk::row::kVisible), i >= 1 && i <= 5 ? 1u : 0u) << i;
        EXPECT_EQ(b.f32(rk::row::kPosition + 4), 36.0f * i - 136.0f) << i;
        EXPECT_EQ(b.f32(rk::row::kTarget + 4), 36.0f * i - 136.0f) << i;
        EXPECT_EQ(b.u32(rk::row::kMoving), 1u);
    }
    rk::list_scroll(l, 0, 2, true, r.sv);
    // The shift adds to where the last call left the row: -136 + 2 x 36 = -64. The last flag turns
    // the direction round, for without it the first call moved the rows up, from -100 to -136.
    EXPECT_EQ(r.row_b(0).f32(rk::row::kPosition + 4), -64.0f);
}

// `phase` is the value before the call and `after` the one left behind, including when the call
// faults. `fills` tells whether the call asked for row plates.
struct FilterCase {
    bool step;
    std::uint8_t unsupported;  // globals +47
    bool six;
    std::int8_t phase;
    std::int8_t after;
    bool fills;
    u32 fault;
};

// With globals byte 47 at zero, a step counts up and wraps from 10 to 7, and a call without step
// fills the list and brings phase 5 to 0 but leaves -2. With the byte set, a step takes 10 to 0
// and faults at 0. Without step, the phase then moves between 0 and 3, or with six rows on through
// 4, 5 and 6 and back to 0.
TEST(RankingsList, FilterStep) {
    const FilterCase cases[] = {
        {true, 0, false, 3, 4, false, 0},    {true, 0, false, 9, 10, false, 0},  {true, 0, false, 10, 7, false, 0},
        {true, 1, false, 10, 0, false, 0},   {true, 1, false, 0, 0, false, 0x51F480},
        {true, 1, false, 2, 3, false, 0},    {true, 0, false, -1, 0, false, 0},
        {false, 0, false, 0, 0, true, 0},    {false, 0, false, 5, 0, true, 0},   {false, 0, false, -2, -2, true, 0},
        {false, 1, false, 3, 0, false, 0},   {false, 1, false, 2, 3, false, 0},  {false, 1, false, 0, 3, false, 0},
        {false, 1, true, 5, 6, false, 0},    {false, 1, true, 6, 0, false, 0},   {false, 1, true, 3, 4, false, 0},
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " B" << int(c.unsupported) << " six " << c.six << " P"
                                        << int(c.phase));
        Rig r;
        r.construct();
        r.globals[47] = c.unsupported;
        // The phase is a signed number kept in one byte: -2 is stored as 254, and the check below
        // converts it back.
        rk::put8(r.list(), rk::list::kPhase, static_cast<std::uint8_t>(c.phase));
        const u32 f = fault_of([&] { rk::list_filter_51f460(r.list(), 0, c.six, c.step, r.sv); });
        EXPECT_EQ(f, c.fault);
        EXPECT_EQ(static_cast<std::int8_t>(rk::get8(r.list(), rk::list::kPhase)), c.after);
        // The list is empty, yet a fill without the limit flag still requests a page of plates, so
        // any log entry shows that a fill ran.
        EXPECT_EQ(!r.log.empty(), c.fills);
    }
}

// The frame is released first, whatever the count. Rows follow only up to the count, so after a
// plain construct there is one request, and with one row there are 1 + 2 x 9 = 19.
TEST(RankingsList, ReleaseResetsTheFrameAndTheRowsThatExist) {
    Rig r;
    r.construct();
    const Bytes l = r.list();
    rk::list_release_51c600(l, r.sv);
    EXPECT_EQ(lines(r.log), std::vector<std::string>{at(kReset, kFrame)});

    r.log.clear();
    l.puti(rk::list::kCount, 1);
    r.row_a(0).put32(rk::row::kVisible, 1);
    r.row_b(0).put32(rk::row::kVisible, 1);
    rk::list_release_51c600(l, r.sv);
    std::vector<std::string> want = {at(kReset, kFrame)};
    for (std::size_t bank : {kA, kB})
        for (std::size_t k : {3596, 4236, 3916, 4076, 4396, 4556, 4716, 4876, 5036})
            want.push_back(at(kReset, row_at(bank, 0, k)));
    EXPECT_EQ(lines(r.log), want);
    EXPECT_EQ(r.row_a(0).u32(rk::row::kVisible), 0u);
    EXPECT_EQ(r.row_b(0).u32(rk::row::kVisible), 0u);
}

// Runs in the reverse order of the construct: bank B from row 14 down, then bank A, each row from
// its last resource to its first. It goes by the records and not by the count, which is 0 here,
// and it includes the resource at 3756 that the other release passes over.
TEST(RankingsList, ReleaseAllDropsEveryResourceOfAllThirtyRecords) {
    Rig r;
    r.construct();
    r.row_b(3).put32(rk::row::kVisible, 1);
    rk::release_list_records(r.list(), r.sv);
    const std::vector<std::string> got = lines(r.log);
    ASSERT_EQ(got.size(), 301u);
    EXPECT_EQ(got[0], at(kReset, kFrame));
    EXPECT_EQ(got[1], at(kReset, row_at(kB, 14, 5036)));
    EXPECT_EQ(got[10], at(kReset, row_at(kB, 14, 3596)));
    EXPECT_EQ(got[9], at(kReset, row_at(kB, 14, 3756)));
    EXPECT_EQ(got[150], at(kReset, row_at(kB, 0, 3596)));
    EXPECT_EQ(got[151], at(kReset, row_at(kA, 14, 5036)));
    EXPECT_EQ(got[300], at(kReset, row_at(kA, 0, 3596)));
    // Unlike list_release_51c600, this leaves the visible flag as it was.
    EXPECT_EQ(r.row_b(3).u32(rk::row::kVisible), 1u);
}

// An index past the end gives a Fault whose address depends on the bank, while a negative one ends
// in std::out_of_range. No construct is needed, as rec only works out where a record lies.
TEST(RankingsList, RowIndexPastTheBankFaultsByBank) {
    Rig r;
    EXPECT_EQ(fault_of([&] { rk::rec(r.list(), kA, 15); }), 0x51E140u);
    EXPECT_EQ(fault_of([&] { rk::rec(r.list(), kB, 15); }), 0x51F280u);
    EXPECT_EQ(rk::rec(r.list(), kB, 14).data, r.list().data + kB + 14 * rk::row::kSize);
    EXPECT_THROW(rk::rec(r.list(), kA, -1), std::out_of_range);
}

TEST(RankingsList, FrameTableFollowsItsRule) {
    struct Case {
        std::size_t e;
        rk::FrameEntry want;
    };
    // The single-frame entries listed fit runs that count up from 0: entry 35 is frame 35 - 4 =
    // 31, and entry 81 is frame 81 - 67 = 14. Entries 3 and 86 have a last frame below the first,
    // 10 to 0, so code that reads the table must not assume first <= last.
    const Case cases[] = {{0, {0x440023, 0, 10}},  {1, {0x440023, 10, 10}}, {2, {0x440023, 11, 11}},
                          {3, {0x440023, 10, 0}},  {4, {0x44002E, 0, 0}},   {35, {0x44002E, 31, 31}},
                          {37, {0x440025, 1, 1}},  {63, {0x440026, 25, 25}}, {66, {0x440027, 2, 2}},
                          {81, {0x440028, 14, 14}}, {82, {0x440029, 0, 10}}, {85, {0x440029, 12, 12}},
                          {86, {0x440029, 10, 0}}, {89, {0x44002D, 11, 11}}, {93, {0x44002F, 1, 1}},
                          {113, {0x440030, 19, 19}}, {119, {0x440046, 5, 5}}, {149, {0x440085, 29, 29}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e);
        EXPECT_EQ(rk::Frames5e70f8[c.e].scene, c.want.scene);
        EXPECT_EQ(rk::Frames5e70f8[c.e].first, c.want.first);
        EXPECT_EQ(rk::Frames5e70f8[c.e].last, c.want.last);
    }
}

}  // namespace
