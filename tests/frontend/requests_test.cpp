// The requests screen over a synthetic guest memory: the constructed
// object, the control's map and category modes and what they write into
// the game settings word, the caption numbers and reached counts, the
// display as the images (the shown UI resources) and glyph lines it leaves,
// and the errors for indices outside the game's tables.
#include "frontend/frontend_requests.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/frontend/request_fixture.h"
#include "tests/frontend/widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::request_fixture::Requests;
using velora::request_fixture::Screen;
using velora::request_fixture::request_file;
using velora::widget_fixture::fbits;
using u32 = std::uint32_t;
namespace rs = request_screen;
namespace ur = ui_resource;
namespace tw = text_widget;

// Marks an empty field: a record with this handle shows no sprite.
constexpr u32 kNone = 0xFFFFFFFF;
// One bit for each button, so a press in these tests holds exactly one of them.
constexpr u32 kConfirm = 0x4, kCancel = 0x8, kUp = 0x400, kLeft = 0x1000, kDown = 0x800, kRight = 0x2000;

// A shown UI resource: its sprite and frames, its group (the mode word)
// and position.
struct Image {
    u32 sprite, first, last, group;
    float x, y;
    // Floats are compared by value without a tolerance. That fits the table values used here, and
    // a negative zero (the cursor table stores -5 * 0 for position 0) still equals the expected 0.
    bool operator==(const Image&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Image& i) {
    // Only the sprite is printed in hex, as the tests write it; std::dec switches back for the
    // frames and the group.
    return os << "{" << std::hex << i.sprite << std::dec << ", " << i.first << ", " << i.last << ", " << i.group
              << ", " << i.x << ", " << i.y << "}";
}

// The images the screen shows: every record holding a sprite, by offset.
std::map<std::size_t, Image> images(const Screen& s) {
    // Keyed by the record's byte offset in the object, so a test can look an image up with the
    // same constants the screen uses, and a hidden record is simply absent.
    std::map<std::size_t, Image> out;
    for (std::size_t j = 0; j < rs::kRecordCount; ++j) {
        const std::size_t o = rs::kRecords + ur::kSize * j;
        if (s.object_word(o + ur::kHandle) == kNone) continue;
        out[o] = {s.object_word(o + ur::kValue),
                  s.object_word(o + ur::kFirst),
                  s.object_word(o + ur::kLast),
                  s.object_word(o + ur::kGroup),
                  std::bit_cast<float>(s.object_word(o + ur::kPosition)),
                  std::bit_cast<float>(s.object_word(o + ur::kPosition + 4))};
    }
    return out;
}

// The glyphs as lines of text, each with the position of its first glyph:
// the test font advances 10 pixels a character and draws no space.
struct Line {
    float x, y;
    std::string text;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Line& l) { return os << "(" << l.x << ", " << l.y << ") " << l.text; }

// Rebuilds text from glyph cells, so the tests can compare strings. Spaces are inferred from gaps,
// which means that trailing spaces are lost and leading ones only move the line's x.
std::vector<Line> lines(const std::vector<FrontendGlyph>& glyphs) {
    std::vector<Line> out;
    for (const FrontendGlyph& g : glyphs) {
        // The cells are 16 pixels square, 16 to a row, with rows counted down from y 128. For
        // cell_x0 = 48 and cell_y1 = 96 the index is 3 + 32 = 35, and 32 + 35 is 'C'.
        const int index = g.cell_x0 / 16 + (128 - g.cell_y1) / 16 * 16;
        const char c = static_cast<char>(32 + index);
        // A change of y starts a new line, so the glyphs of one line must follow each other in the
        // list.
        if (out.empty() || out.back().y != g.y) out.push_back({g.x, g.y, ""});
        Line& l = out.back();
        // For a line starting at x 300, a glyph at 330 belongs in column 3; the resize fills the
        // columns skipped since the last glyph with spaces.
        const std::size_t column = static_cast<std::size_t>((g.x - l.x) / 10.0f);
        l.text.resize(column, ' ');
        l.text += c;
    }
    return out;
}

// Runs one control pass with the buttons held and lets go afterwards, so no press carries over
// into a later pass.
bool control(Screen& s, u32 buttons, u32& result) {
    s.input.buttons = buttons;
    const bool ok = frontend_requests_control_4ea3c0(s.state, s.s, result);
    s.input.buttons = 0;
    return ok;
}
u32 press(Screen& s, u32 buttons) {
    // A value the control does not return: if it left the result unwritten, the comparisons with
    // 0, 1 and 2 would fail. The results tested are 0 to stay, 1 to go on and 2 to go back.
    u32 result = 0xDEAD;
    EXPECT_TRUE(control(s, buttons, result)) << "missing " << std::hex << s.s.missing;
    return result;
}
// A failed ASSERT returns from this helper only; the calling test runs on.
void init(Screen& s) { ASSERT_TRUE(frontend_requests_init_4ea330(s.state, s.s)) << std::hex << s.s.missing; }
void display(Screen& s) {
    // Drops the glyphs of earlier passes, so lines() reads this pass alone.
    s.glyphs.clear();
    ASSERT_TRUE(frontend_requests_display_4ea610(s.state, s.s)) << std::hex << s.s.missing;
}

TEST(RequestScreen, ConstructedObjectHoldsTheClassLayout) {
    FrontendRequestState state;
    // The fill makes every byte the constructor leaves alone recognisable, which is how the checks
    // below separate its fields from those that init or control set.
    state.object.fill(0xAA);
    u32 input_word = 0;
    ASSERT_TRUE(frontend_requests_construct_4e9e50(state, input_word));
    auto word = [&](std::size_t o) {
        u32 v;
        std::memcpy(&v, state.object.data() + o, 4);
        return v;
    };
    EXPECT_EQ(input_word, 12u);
    EXPECT_EQ(word(0), 0x5CEC1Cu);
    EXPECT_EQ(word(4), 0xAAAAAAAAu) << "the next screen is the control's";
    EXPECT_EQ(word(8), 60u);
    // Bytes 12 to 51 are zeroed, checked one by one up to the last.
    for (std::size_t o = 12; o < 52; ++o) ASSERT_EQ(state.object[o], 0) << o;
    EXPECT_EQ(word(rs::kMode), 0xAAAAAAAAu) << "mode and cursor are the init's";
    EXPECT_EQ(word(rs::kCursor), 0xAAAAAAAAu);
    for (std::size_t j = 0; j < rs::kRecordCount; ++j) {
        const std::size_t o = rs::kRecords + ur::kSize * j;
        // An empty record has no handle and no first frame, but its scale is already 1.
        ASSERT_EQ(word(o + ur::kHandle), kNone) << j;
        ASSERT_EQ(word(o + ur::kFirst), kNone) << j;
        ASSERT_EQ(word(o + ur::kScale), fbits(1.0f)) << j;
    }
    EXPECT_EQ(word(rs::kWidget), tw::kVtable);
    EXPECT_EQ(word(rs::kWidget + tw::kFont), 9u);
    EXPECT_EQ(state.object[rs::kWidget + tw::kVisible], 1);
}

TEST(RequestScreen, InitKeepsTheMapPositionAndSetsTheWidget) {
    Screen s;
    s.position(7);
    // Stale mode and cursor values: without them the zeros expected below could be left over from
    // construction instead of written by the init.
    s.state.object[rs::kMode] = 1;
    std::memset(s.state.object.data() + rs::kCursor, 0x03, 4);
    init(s);
    EXPECT_EQ(s.position(), 7u);
    EXPECT_EQ(s.state.object[rs::kMode], 0);
    EXPECT_EQ(s.object_word(rs::kCursor), 0u);
    const std::size_t w = rs::kWidget;
    EXPECT_EQ(s.object_word(w + tw::kFont), 9u);
    EXPECT_EQ(s.object_word(w + tw::kMode), 5u);
    EXPECT_EQ(s.object_word(w + tw::kColour), 0xFF3F474Au);
    EXPECT_EQ(s.object_word(w + tw::kFlags), 1u);
    EXPECT_EQ(s.object_word(w + tw::kX), fbits(300.0f));
    EXPECT_EQ(s.object_word(w + tw::kY), fbits(330.0f));
    // The position is stored as float bits but the clip box as whole numbers, so 300 appears in
    // both encodings. The box starts at the text position and is 270 wide and 40 high.
    EXPECT_EQ(s.object_word(w + tw::kClipX0), 300u);
    EXPECT_EQ(s.object_word(w + tw::kClipY0), 330u);
    EXPECT_EQ(s.object_word(w + tw::kClipX1), 570u);
    EXPECT_EQ(s.object_word(w + tw::kClipY1), 370u);
    EXPECT_EQ(s.state.object[w + tw::kFlagByte], 1);
    EXPECT_EQ(s.state.object[w + tw::kWrap], 1);
    // The selection put the cursor on map position 7, the list hidden.
    const auto shown = images(s);
    ASSERT_TRUE(shown.count(rs::kCursorRecord));
    // The fixture puts map position p at (10p, -5p), which gives (70, -35) for 7. Group 4 is the
    // cursor's on the map; in the category list it has group 5.
    EXPECT_EQ(shown.at(rs::kCursorRecord), (Image{0x4400C0, 0, 52, 4, 70.0f, -35.0f}));
    EXPECT_FALSE(shown.count(rs::kList));
}

TEST(RequestScreen, DecideOnTheStartEntryLeavesAtOnce) {
    Screen s;
    // All other bits are set, so that the word shows precisely which ones the decision changes.
    s.settings(5, 0xFFFFFFFF);
    init(s);
    EXPECT_EQ(press(s, kConfirm), 1u);
    // The word starts as 0xFFFFFDFF, with 5 in bits 8 to 10. Clearing bits 12 to 20 takes away
    // 0x1FF000 and leaves 0xFFE00DFF.
    EXPECT_EQ(s.settings_word(), 0xFFE00DFFu) << "bits 12-20 hold position 0 and category 0";
    EXPECT_EQ(s.object_word(4), 10u);
    EXPECT_EQ(s.sounds, std::vector<u32>{64});
}

TEST(RequestScreen, DecideOnAStageWithoutGradesIsRefusedWithASound) {
    // The fixture fills the grades with 0x77, and 7 stands for no grade, so each stage starts
    // ungraded.
    Screen s;
    s.position(3);
    init(s);
    EXPECT_EQ(press(s, kConfirm), 0u);
    // The refusal has its own sound, 3; a move plays 1 and an accepted decision 64.
    EXPECT_EQ(s.sounds, std::vector<u32>{3});
    EXPECT_EQ(s.state.object[rs::kMode], 0);
    EXPECT_EQ(s.object_word(4), 0u) << "no next screen";
}

TEST(RequestScreen, CategoryModeMovesWithinTheReachedCategories) {
    Screen s;
    // Position 0 is the start entry, so position p is stage p - 1, and the fixture gives stage s
    // the course code 30 + s.
    s.position(5);  // stage 4, course 34
    s.put(request_guest::kStageCounts + 4 * 4, 3);
    s.grade(34, 0, 7);
    s.grade(34, 1, 2);
    s.grade(34, 2, 7);
    s.settings(6, 0xFF0000FF);
    init(s);
    EXPECT_EQ(press(s, kConfirm), 0u);
    EXPECT_EQ(s.state.object[rs::kMode], 1);
    EXPECT_EQ(s.object_word(rs::kCursor), 0u);
    auto shown = images(s);
    // List sprite and frames both follow the category: category k shows 0x4400E0 + k with frame k.
    EXPECT_EQ(shown.at(rs::kList), (Image{0x4400E0, 0, 0, 4, 0.0f, 0.0f}));
    EXPECT_EQ(shown.at(rs::kCursorRecord), (Image{0x4400C0, 0, 52, 5, 0.0f, 0.0f}));

    struct Step {
        u32 buttons, cursor;
        std::vector<u32> sounds;
    };
    // Reached count 2 (grades 7, 2, 7): category 0 counts without a grade.
    for (const Step& st : {Step{kRight, 1, {1}}, Step{kRight, 1, {}}, Step{kUp, 1, {}}, Step{kDown, 1, {}},
                           Step{kLeft, 0, {1}}, Step{kLeft, 0, {}}, Step{kRight, 1, {1}}}) {
        s.sounds.clear();
        EXPECT_EQ(press(s, st.buttons), 0u);
        EXPECT_EQ(s.object_word(rs::kCursor), st.cursor);
        EXPECT_EQ(s.sounds, st.sounds);
    }
    // Row positions are stored as screen coordinates and shown relative to the centre: row 1 at
    // (360, 260) less (320, 240) is (40, 20).
    EXPECT_EQ(images(s).at(rs::kCursorRecord), (Image{0x4400C0, 0, 52, 5, 40.0f, 20.0f}));
    EXPECT_EQ(images(s).at(rs::kList), (Image{0x4400E1, 1, 1, 4, 0.0f, 0.0f}));
    s.sounds.clear();
    EXPECT_EQ(press(s, kConfirm), 1u);
    // Position 5 goes in from bit 12 and category 1 from bit 18, next to menu category 6 in bits 8
    // to 10, giving 0xFF0456FF. The outer bits stay as they were.
    EXPECT_EQ(s.settings_word(), 0xFF0000FFu | 6u << 8 | 5u << 12 | 1u << 18);
    EXPECT_EQ(s.object_word(4), 10u);
    EXPECT_EQ(s.sounds, std::vector<u32>{64});
}

TEST(RequestScreen, CancelReturnsToTheMapThenLeaves) {
    Screen s;
    s.position(2);
    s.grade(31, 0, 4);
    // Bits 12 to 20 start set, so the zero expected at the end can only come from the cancel.
    s.settings(4, 0x001FF000);
    init(s);
    ASSERT_EQ(press(s, kConfirm), 0u);
    ASSERT_EQ(press(s, kRight), 0u);  // reached count 1: nowhere to go
    // Drops the sounds of the presses before; the last check then proves both cancels silent.
    s.sounds.clear();
    EXPECT_EQ(press(s, kCancel), 0u);
    EXPECT_EQ(s.state.object[rs::kMode], 0);
    EXPECT_EQ(s.object_word(rs::kCursor), 0u);
    EXPECT_EQ(s.position(), 2u);
    EXPECT_FALSE(images(s).count(rs::kList)) << "the category list is hidden again";
    // With the list closed, the same button leaves the screen: result 2, where a decision gives 1.
    EXPECT_EQ(press(s, kCancel), 2u);
    EXPECT_EQ(s.settings_word(), 4u << 8) << "bits 12-20 cleared";
    EXPECT_TRUE(s.sounds.empty());
}

TEST(RequestScreen, MapMovesFollowTheNavigationTable) {
    Screen s;
    s.position(1);
    // Each position has four words of 4 bytes, one for each direction: right at offset 8, left at
    // 12. The fixture fills them with 0xFFFFFFFF, which means no way there.
    s.put(request_guest::kNavigation + 16 * 1 + 8, 3);   // right from 1 to 3
    s.put(request_guest::kNavigation + 16 * 3 + 12, 0);  // left from 3 to the start entry
    init(s);
    struct Step {
        u32 buttons, position;
        std::vector<u32> sounds;
    };
    // Position 1 has only a way right and position 3 only one left. The other presses leave the
    // position alone and play nothing.
    for (const Step& st : {Step{kUp, 1, {}}, Step{kLeft, 1, {}}, Step{kRight, 3, {1}}, Step{kDown, 3, {}},
                           Step{kLeft, 0, {1}}}) {
        s.sounds.clear();
        EXPECT_EQ(press(s, st.buttons), 0u);
        EXPECT_EQ(s.position(), st.position);
        EXPECT_EQ(s.sounds, st.sounds);
    }
    EXPECT_EQ(images(s).at(rs::kCursorRecord), (Image{0x4400C0, 0, 52, 4, 0.0f, 0.0f}));
}

TEST(RequestScreen, CaptionNumbers) {
    struct Case {
        u32 type, parameter, caption;
    };
    // The parameter counts for types 3, 5, 11 and 16 alone. Type 5 gives 10 for any value other
    // than 0 and 2, as 9 shows, while type 16 gives 0 past parameter 6. Unknown types, 25 and
    // 0xFFFFFFFF here, also give 0.
    const Case cases[] = {
        {0, 0, 0},   {1, 0, 13},  {2, 5, 1},   {3, 1, 6},   {3, 0, 0},   {4, 0, 2},   {5, 0, 9},
        {5, 2, 11},  {5, 1, 10},  {5, 9, 10},  {6, 0, 3},   {7, 0, 4},   {8, 0, 5},   {9, 0, 1},
        {10, 0, 18}, {11, 1, 7},  {11, 0, 22}, {12, 0, 14}, {13, 0, 19}, {14, 0, 25}, {15, 0, 16},
        {16, 0, 27}, {16, 1, 31}, {16, 2, 28}, {16, 3, 29}, {16, 4, 26}, {16, 5, 30}, {16, 6, 32},
        {16, 7, 0},  {17, 0, 12}, {18, 0, 15}, {19, 0, 21}, {20, 0, 8},  {21, 0, 24}, {22, 0, 17},
        {23, 0, 20}, {24, 0, 23}, {25, 0, 0},  {0xFFFFFFFF, 1, 0},
    };
    // The results run from 0 to 32, the 33 entries of the caption text table; a new caption number
    // would need a longer table.
    for (const Case& c : cases)
        EXPECT_EQ(frontend_requests_caption_4ea070(c.type, c.parameter), c.caption) << c.type << ", " << c.parameter;
}

TEST(RequestScreen, ReachedCountAndGrades) {
    std::vector<std::uint8_t> licence(1036, 0x77);
    const Bytes view(licence.data(), licence.size());
    // Two bytes a course from offset 878, two categories a byte with the even one in the low half:
    // 0x27 is grade 7 for category 0 and 2 for category 1.
    licence[878 + 2 * 12] = 0x27;      // course 12: category 0 = 7, 1 = 2
    licence[878 + 2 * 12 + 1] = 0x57;  // category 2 = 7, 3 = 5
    EXPECT_EQ(frontend_request_grade_4e9de0(view, 12, 0), 7u);
    EXPECT_EQ(frontend_request_grade_4e9de0(view, 12, 1), 2u);
    EXPECT_EQ(frontend_request_grade_4e9de0(view, 12, 3), 5u);
    EXPECT_EQ(frontend_request_grade_4e9de0(view, 12, 9), 7u) << "another category reads the first";
    EXPECT_EQ(frontend_requests_reached_4ea030(view, 12, 0), 0u);
    EXPECT_EQ(frontend_requests_reached_4ea030(view, 12, 1), 0u);
    // The reached count is the last graded category plus one, within the count passed in. The
    // grades are 7, 2, 7, 5: the first three give 2, all four give 4, and the first alone gives 0.
    EXPECT_EQ(frontend_requests_reached_4ea030(view, 12, 3), 2u);
    EXPECT_EQ(frontend_requests_reached_4ea030(view, 12, 4), 4u);
    // 878 + 2 * 79 is 1036, the licence's size, so course 79 is the first whose byte lies outside.
    EXPECT_THROW(frontend_request_grade_4e9de0(view, 79, 0), std::out_of_range) << "past the licence";
}

TEST(RequestScreen, DisplayOfTheStartEntry) {
    Screen s;
    s.settings(5);
    // Entry 0 of this table sets the number of rows shown for the start entry; the fixture's value
    // is 2.
    s.put(request_guest::kRowCounts, 3);
    init(s);
    display(s);
    const auto shown = images(s);
    EXPECT_EQ(shown.at(rs::kHeaderA), (Image{0x4400B2, 0, 0, 1, 0.0f, 0.0f}));
    EXPECT_EQ(shown.at(rs::kHeaderB), (Image{0x4400B3, 0, 0, 3, 0.0f, 0.0f}));
    EXPECT_EQ(shown.at(rs::kPanel), (Image{0x4400B8, 3, 3, 2, 0.0f, 0.0f}));
    // The start titles begin with menu category 4: category 5 takes entry 1, frame 41, and the
    // footer goes the same way to frame 31.
    EXPECT_EQ(shown.at(rs::kTitle), (Image{0x4400D0, 41, 41, 2, -83.0f, 148.0f})) << "start title of category 5";
    EXPECT_EQ(shown.at(rs::kFooter), (Image{0x4400D8, 31, 31, 1, 0.0f, 0.0f}));
    // Three rows, none reached: frames only.
    for (u32 k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const std::size_t frame = rs::kRowFrame + 160 * k;
        if (k < 3) {
            // The records of neighbouring rows lie 160 bytes apart. Frame 5 in group 2 is the look
            // of a row not reached.
            EXPECT_EQ(shown.at(frame), (Image{0x4400BB, 5, 5, 2, 40.0f * k, 20.0f * k}));
        } else {
            EXPECT_FALSE(shown.count(frame));
        }
        EXPECT_FALSE(shown.count(rs::kRowPicture + 160 * k));
        EXPECT_FALSE(shown.count(rs::kRowGrade + 160 * k));
    }
    for (u32 i = 0; i < 15; ++i) EXPECT_FALSE(shown.count(rs::kMarker + 160 * i)) << "no stage is graded";
    EXPECT_FALSE(shown.count(rs::kCount));
    EXPECT_EQ(lines(s.glyphs), (std::vector<Line>{{300.0f, 330.0f, "START"}}));
}

TEST(RequestScreen, StageMarkersAndGrades) {
    struct Case {
        std::vector<u32> grades;
        bool marker;
        u32 grade;  // 7: none shown
    };
    // The expected grades equal the mean with each 7 counted as -1, cut toward zero: {7, 4} gives
    // 3 / 2 = 1, {1, 3, 7, 7} gives 2 / 4 = 0 and {0, 7} gives 0. With no grade at all there is
    // neither marker nor grade.
    const Case cases[] = {
        {{0, 7}, true, 0},       {{7, 7}, false, 7},      {{6, 6, 6}, true, 6},
        {{1, 3, 7, 7}, true, 0}, {{7, 4}, true, 1},       {{2}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.grades));
        Screen s;
        const u32 stage = 6, course = 36;
        // The stage's own category count has to match the case, since grades past the count are
        // not looked at and the fixture's count is 2.
        s.put(request_guest::kStageCounts + 4 * stage, static_cast<u32>(c.grades.size()));
        for (u32 k = 0; k < c.grades.size(); ++k) s.grade(course, k, c.grades[k]);
        init(s);
        display(s);
        const auto shown = images(s);
        // Stage 6 comes out at (-30, 40). These positions are already relative to the centre,
        // unlike those of the rows.
        const float x = -150.0f + 20.0f * stage, y = 100.0f - 10.0f * stage;
        EXPECT_EQ(shown.count(rs::kMarker + 160 * stage), c.marker ? 1u : 0u);
        if (c.marker) {
            EXPECT_EQ(shown.at(rs::kMarker + 160 * stage), (Image{0x4400AE, 0, 0, 2, x, y}));
        }
        if (c.grade != 7) {
            // The grade sits 12 to the right of the marker, the fixture's grade offset, and shows
            // frame 10 + grade.
            EXPECT_EQ(shown.at(rs::kStageGrade + 160 * stage), (Image{0x4400C8, 10 + c.grade, 10 + c.grade, 3,
                                                                      x + 12.0f, y}));
        } else {
            EXPECT_FALSE(shown.count(rs::kStageGrade + 160 * stage));
        }
    }
}

TEST(RequestScreen, AStageGradeStaysWhenItsStageIsNoLongerReached) {
    Screen s;
    s.grade(32, 0, 3);  // stage 2
    init(s);
    display(s);
    ASSERT_TRUE(images(s).count(rs::kStageGrade + 160 * 2));
    s.grade(32, 0, 7);
    // The second pass works on the same state with no suspend in between. A display that cleared
    // each stage grade first would fail the last check.
    display(s);
    EXPECT_FALSE(images(s).count(rs::kMarker + 160 * 2));
    EXPECT_TRUE(images(s).count(rs::kStageGrade + 160 * 2)) << "not reset in a pass without a marker";
}

TEST(RequestScreen, CategoryRowsOfTheStageUnderTheCursor) {
    Screen s;
    s.position(9);  // stage 8, course 38, course index 8
    s.put(request_guest::kStageCounts + 4 * 8, 4);
    s.grade(38, 0, 3);
    // A gap in the middle: category 1 has no grade but counts as reached, because category 2 has
    // one.
    s.grade(38, 1, 7);
    s.grade(38, 2, 5);
    init(s);
    display(s);
    const auto shown = images(s);
    // Reached count 3: rows 0 to 2 show frame and picture, row 3 the frame only.
    for (u32 k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const float x = 40.0f * k, y = 20.0f * k;
        if (k < 3) {
            // A reached row changes both frame and group, from 5 and 2 to 3 and 3.
            EXPECT_EQ(shown.at(rs::kRowFrame + 160 * k), (Image{0x4400BB, 3, 3, 3, x, y}));
            // Each reached row shows the same picture, chosen by the course: index 8 gives frame
            // 100 + 8.
            EXPECT_EQ(shown.at(rs::kRowPicture + 160 * k), (Image{0x4400B9, 108, 108, 2, x, y}));
        } else {
            EXPECT_EQ(shown.at(rs::kRowFrame + 160 * k), (Image{0x4400BB, 5, 5, 2, x, y}));
            EXPECT_FALSE(shown.count(rs::kRowPicture + 160 * k));
        }
    }
    // Grades have positions of their own, 80 to the right of the rows': 400 - 320 for row 0 and
    // 480 - 320 = 160 for row 2.
    EXPECT_EQ(shown.at(rs::kRowGrade), (Image{0x4400C8, 13, 13, 4, 80.0f, 0.0f}));
    EXPECT_FALSE(shown.count(rs::kRowGrade + 160)) << "a reached row without its own grade";
    EXPECT_EQ(shown.at(rs::kRowGrade + 320), (Image{0x4400C8, 15, 15, 4, 160.0f, 40.0f}));
    EXPECT_EQ(shown.at(rs::kTitle), (Image{0x4400A7, 208, 208, 2, -83.0f, 148.0f}));
    EXPECT_EQ(shown.at(rs::kHeaderA), (Image{0x4400B2, 1, 1, 1, 0.0f, 0.0f}));
    EXPECT_EQ(lines(s.glyphs), (std::vector<Line>{{300.0f, 330.0f, "GRADED"}}));
}

TEST(RequestScreen, CourseIndexOfTheTitle) {
    struct Case {
        u32 code, index;
    };
    // Codes below 30 are their own index, and 30 to 59 lose 30, so 45 gives 15. Codes 60 and 61
    // are special and give 0 and 15.
    for (const Case& c : {Case{45, 15}, Case{60, 0}, Case{61, 15}, Case{12, 12}, Case{0, 0}, Case{29, 29}}) {
        SCOPED_TRACE(c.code);
        Screen s;
        s.position(1);
        // Menu category 4 is the one the fixture selects, and its stage 0 lies under map position
        // 1.
        s.course(4, 0, c.code);
        init(s);
        display(s);
        EXPECT_EQ(images(s).at(rs::kTitle).first, 200 + c.index);
    }
}

TEST(RequestScreen, DescriptionOfAStageWithoutGrades) {
    Screen s;
    s.position(4);
    init(s);
    display(s);
    EXPECT_EQ(lines(s.glyphs), (std::vector<Line>{{300.0f, 330.0f, "UNGRADED"}}));
    // The count is read again in every pass, so no new init is needed. A count of zero must end in
    // the same text and not in an error.
    s.put(request_guest::kStageCounts + 4 * 3, 0);
    display(s);
    EXPECT_EQ(lines(s.glyphs), (std::vector<Line>{{300.0f, 330.0f, "UNGRADED"}})) << "a stage of no categories";
}

// The description is printed as a format of its own: its conversions take
// no argument (a number reads 0), and one the formatter does not know
// refuses the print.
TEST(RequestScreen, TheDescriptionIsItsOwnFormat) {
    // The limit applies to the formatted text: "%d" with 1,022 letters is 1,024 characters as
    // written but 1,023 when printed, and passes. With 1,023 letters the result has 1,024 and is
    // refused.
    struct Case {
        std::string text;
        bool printed;
        std::string shown;
    };
    // Past the text widget's 1,024 bytes, plain or formatted, nothing is
    // printed; a description has no argument, so each "%s" is empty.
    for (const Case& c : {Case{"50%% DONE", true, "50% DONE"}, Case{"AT %d OF %s", true, "AT 0 OF"},
                          Case{"%-4d|", true, "0   |"}, Case{"BAD %q", false, ""}, Case{"A%sB%sC", true, "ABC"},
                          Case{std::string(1023, 'A'), true, std::string(1023, 'A')},
                          Case{std::string(1024, 'A'), false, ""}, Case{"%d" + std::string(1023, 'A'), false, ""},
                          Case{"%d" + std::string(1022, 'A'), true, "0" + std::string(1022, 'A')}}) {
        SCOPED_TRACE(c.text.substr(0, 16) + " (" + std::to_string(c.text.size()) + ")");
        Screen s;
        // Replaces the whole table; the display takes text 1122 because the map position is still
        // 0, the start entry.
        const auto file = velora::request_fixture::text_file(2100, {{1122, c.text}});
        ASSERT_TRUE(s.texts.parse(file.data(), file.size()));
        init(s);
        s.glyphs.clear();
        // Called directly and not through the helper, which would fail the test on the refusals
        // expected here.
        EXPECT_EQ(frontend_requests_display_4ea610(s.state, s.s), c.printed);
        if (c.printed && c.shown.size() < 20) {
            EXPECT_EQ(lines(s.glyphs), (std::vector<Line>{{300.0f, 330.0f, c.shown}}));
        } else if (c.printed) {
            // A long text runs on over the widget's lines, as far as they go.
            std::string all;
            for (const Line& line : lines(s.glyphs)) all += line.text;
            EXPECT_GT(all.size(), 100u);
            // The widget may draw only the beginning of a long text, so what was drawn is compared
            // as a prefix of the expected string.
            EXPECT_EQ(c.shown.compare(0, all.size(), all), 0);
        } else {
            // A refused print is reported as the number of the routine that could not be carried
            // out.
            EXPECT_EQ(s.s.missing, 0x48EE80u);
        }
    }
}

TEST(RequestScreen, CategoryModeShowsTheRequestCaptions) {
    Screen s;
    s.position(2);  // stage 1, course 31
    s.grade(31, 0, 1);
    s.grade(31, 1, 2);
    Requests requests;
    requests[0] = {{1, 0}};
    // Category 1 gets a different number of records from category 0, so reading the wrong category
    // would show in the count as well as in the captions.
    requests[1] = {{16, 2}, {3, 1}};
    s.files[31] = request_file(requests);
    init(s);
    ASSERT_EQ(press(s, kConfirm), 0u);
    ASSERT_EQ(press(s, kRight), 0u);
    display(s);
    const auto shown = images(s);
    // The count's frame is the number of records less one.
    EXPECT_EQ(shown.at(rs::kCount), (Image{0x4400BC, 1, 1, 3, 0.0f, 0.0f})) << "two records";
    EXPECT_EQ(shown.at(rs::kTitle), (Image{0x4400D4, 51, 51, 2, -83.0f, 148.0f}));
    // Captions 28 and 6 at the first two caption positions, truncated.
    EXPECT_EQ(lines(s.glyphs),
              (std::vector<Line>{{-100.0f, 40.0f, "- T2028"}, {-100.0f, 60.0f, "- T2006"}}));
    for (const FrontendGlyph& g : s.glyphs) {
        EXPECT_EQ(g.colour, 0xFF3F474Au);
        EXPECT_EQ(g.layer, 5);
    }
}

// The caption format takes the request's caption once: a second "%s" is
// empty, and a numeric conversion after it, printed by the formatter,
// reads 0.
TEST(RequestScreen, TheCaptionFormatTakesItsTextOnce) {
    struct Case {
        const char* format;
        const char* shown;
    };
    // In the last case the second "%s" leaves nothing between its two spaces, and the 0 is padded
    // to three columns on the right, hence "T2028  0  |".
    for (const Case& c : {Case{"- %s", "- T2028"}, Case{"%s+%s!", "T2028+!"}, Case{"- %s %d", "- T2028 0"},
                          Case{"%s %s %-3d|", "T2028  0  |"}}) {
        SCOPED_TRACE(c.format);
        Screen s;
        // The copy below leaves out the terminating zero, so this clear supplies it and removes
        // the fixture's own format.
        std::memset(s.data.data() + (request_guest::kCaptionFormat - 0x626000), 0, 32);
        std::memcpy(s.data.data() + (request_guest::kCaptionFormat - 0x626000), c.format, std::strlen(c.format));
        s.position(2);
        s.grade(31, 0, 1);
        Requests requests;
        requests[0] = {{16, 2}};
        s.files[31] = request_file(requests);
        init(s);
        ASSERT_EQ(press(s, kConfirm), 0u);
        display(s);
        EXPECT_EQ(lines(s.glyphs), (std::vector<Line>{{-100.0f, 40.0f, c.shown}}));
    }
}

TEST(RequestScreen, CategoryModeWithoutRecordsDrawsNoCaption) {
    Screen s;
    s.position(2);
    s.grade(31, 0, 1);
    s.grade(31, 1, 1);
    Requests requests;
    // The file exists but has no entry for category 1. That is a normal state: the display
    // succeeds and draws neither count nor caption, whereas a course without its file is refused.
    requests[0] = {{1, 0}};
    s.files[31] = request_file(requests);
    init(s);
    ASSERT_EQ(press(s, kConfirm), 0u);
    ASSERT_EQ(press(s, kRight), 0u);  // category 1 has no records
    display(s);
    EXPECT_FALSE(images(s).count(rs::kCount));
    EXPECT_TRUE(s.glyphs.empty());
}

TEST(RequestScreen, MoreThanThreeRecordsShowThreeLines) {
    Screen s;
    s.position(2);
    s.grade(31, 0, 1);
    Requests requests;
    requests[0] = {{1, 0}, {2, 0}, {4, 0}, {6, 0}, {7, 0}};
    s.files[31] = request_file(requests);
    init(s);
    ASSERT_EQ(press(s, kConfirm), 0u);
    display(s);
    // The count frame still follows all five records, 5 - 1 = 4; only the lines are limited.
    EXPECT_EQ(images(s).at(rs::kCount).first, 4u);
    EXPECT_EQ(lines(s.glyphs).size(), 3u) << "the caption positions hold three lines";
}

TEST(RequestScreen, CoursesPastTheLoadedDataHaveNoRecords) {
    // No file is registered for these courses, yet the display succeeds: codes 60 and 61 count as
    // having no records and are not reported as an absent file.
    for (u32 code : {60u, 61u}) {
        SCOPED_TRACE(code);
        Screen s;
        s.position(2);
        s.course(4, 1, code);
        // Without a grade the confirm would be refused and the list would not open.
        s.grade(code, 0, 1);
        init(s);
        ASSERT_EQ(press(s, kConfirm), 0u);
        display(s);
        EXPECT_FALSE(images(s).count(rs::kCount));
        EXPECT_TRUE(s.glyphs.empty());
    }
}

TEST(RequestScreen, SuspendResetsEveryRecordButNotTheWidget) {
    Screen s;
    s.position(2);
    s.grade(31, 0, 1);
    init(s);
    display(s);
    ASSERT_FALSE(images(s).empty());
    // The widget's bytes run from kWidget to the end of the object. They are copied after a
    // display, so they hold the state of a screen in use.
    const std::vector<std::uint8_t> widget(s.state.object.begin() + rs::kWidget, s.state.object.end());
    ASSERT_TRUE(frontend_requests_suspend_4eaeb0(s.state, s.s));
    EXPECT_TRUE(images(s).empty());
    EXPECT_TRUE(std::equal(widget.begin(), widget.end(), s.state.object.begin() + rs::kWidget));
}

// Indices from the game's data or the object that lie outside their tables
// are errors; none picks a neighbouring entry.
TEST(RequestScreen, IndicesOutsideTheirTablesAreErrors) {
    struct Case {
        const char* what;
        void (*setup)(Screen&);
        bool (*run)(Screen&);
    };
    // The lambdas capture nothing, so they convert to the plain function pointers of Case.
    auto disp = [](Screen& s) { return frontend_requests_display_4ea610(s.state, s.s); };
    auto ctrl = [](Screen& s) {
        u32 r = 0;
        return frontend_requests_control_4ea3c0(s.state, s.s, r);
    };
    auto sel = [](Screen& s) { return frontend_requests_select_4ea210(s.state, s.s); };
    // Most values are the first past their table: 16 map positions, at most 4 categories, 62
    // course codes. The last case replaces the record pointer of menu category 4 (offset 4 * 4)
    // with an address no window covers.
    const Case cases[] = {
        {"map position 16", [](Screen& s) { s.position(16); }, disp},
        {"map position 16 in the control", [](Screen& s) { s.position(16); }, ctrl},
        {"category count 5", [](Screen& s) { s.put(request_guest::kStageCounts, 5); }, ctrl},
        {"row count 5", [](Screen& s) { s.put(request_guest::kRowCounts, 5); }, disp},
        {"menu category 3 on the start entry", [](Screen& s) { s.settings(3); }, disp},
        {"menu category 7", [](Screen& s) { s.settings(7); }, disp},
        {"course code 62", [](Screen& s) { s.position(1); s.course(4, 0, 62); s.grade(62, 0, 1); }, disp},
        {"row grade 8", [](Screen& s) { s.position(1); s.grade(30, 0, 8); }, disp},
        {"stage grade 8", [](Screen& s) { s.grade(30, 0, 9); s.grade(30, 1, 9); }, disp},
        {"category cursor 4", [](Screen& s) { s.state.object[rs::kMode] = 1; s.state.object[rs::kCursor] = 4; },
         sel},
        {"unmapped stage records", [](Screen& s) { s.put(request_guest::kStageRecords + 16, 0x31000000); }, disp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        // The init has to run before the setup, since it reads the map position too and could
        // throw outside the checked call.
        init(s);
        c.setup(s);
        EXPECT_THROW(c.run(s), std::out_of_range);
    }
}

TEST(RequestScreen, MissingServicesRefuseWithTheRoutine) {
    struct Case {
        const char* what;
        void (*setup)(Screen&);
        u32 missing;
    };
    // A font without glyphs counts as no font and gives the same number. The display itself is
    // named when the guest memory or the glyph list is null.
    const Case cases[] = {
        {"category file", [](Screen& s) { s.s.category_blob = nullptr; }, 0x4F1BA0},
        {"absent category file", [](Screen& s) { s.files.clear(); }, 0x4F1BA0},
        {"texts", [](Screen& s) { s.s.texts = nullptr; }, 0x465EB0},
        {"fonts", [](Screen& s) { s.s.fonts = nullptr; }, 0x42CA60},
        {"the text font without glyphs", [](Screen& s) { s.fonts.fonts[9].glyph_count = 0; }, 0x42CA60},
        {"glyph list", [](Screen& s) { s.s.glyphs = nullptr; }, 0x4EA610},
        {"guest memory", [](Screen& s) { s.s.memory = nullptr; }, 0x4EA610},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        // One graded stage with one request, in category mode: this takes the display through the
        // file, the texts, the font and the glyph list, so each case can reach its own refusal.
        s.position(2);
        s.grade(31, 0, 1);
        Requests requests;
        requests[0] = {{1, 0}};
        s.files[31] = request_file(requests);
        init(s);
        ASSERT_EQ(press(s, kConfirm), 0u);
        c.setup(s);
        // A service that is not there gives false and a number in `missing`; an index outside its
        // table throws instead.
        EXPECT_FALSE(frontend_requests_display_4ea610(s.state, s.s));
        EXPECT_EQ(s.s.missing, c.missing);
    }
}

// The control maps the input through the host's input and its action word:
// either missing refuses it at the input mapping.
TEST(RequestScreen, AControlWithoutTheInputOrItsWordIsRefused) {
    for (const bool input : {false, true}) {
        SCOPED_TRACE(input);
        Screen s;
        init(s);
        // Each pass takes away just one of the two, so neither check can hide behind the other.
        if (input)
            s.s.input_word = nullptr;
        else
            s.s.input = nullptr;
        u32 result = 0xDEAD;
        EXPECT_FALSE(frontend_requests_control_4ea3c0(s.state, s.s, result));
        EXPECT_EQ(s.s.missing, 0x48F5F0u);
    }
}

TEST(RequestRecords, RecordsOutsideTheFileAreRefused) {
    Requests requests;
    // Only category 2 has records, which leaves 0 as an absent category and 4 as one outside the
    // four.
    requests[2] = {{5, 2}, {11, 1}};
    std::vector<std::uint8_t> file = request_file(requests);
    velora::driving::PcRelocCategoryBlobR077 blob;
    ASSERT_TRUE(velora::driving::course_reloc_blob_open_r077(file.data(), file.size(), blob));
    u32 type = 0, parameter = 0;
    EXPECT_EQ(frontend_request_count(blob, 2), 2u);
    EXPECT_EQ(frontend_request_count(blob, 0), 0u);
    EXPECT_EQ(frontend_request_count(blob, 4), 0u);
    EXPECT_EQ(frontend_request_count(velora::driving::PcRelocCategoryBlobR077{}, 2), 0u) << "no file";
    EXPECT_FALSE(frontend_request_record(velora::driving::PcRelocCategoryBlobR077{}, 2, 0, type, parameter));
    EXPECT_FALSE(frontend_request_record(blob, 4, 0, type, parameter)) << "a category past the four";
    ASSERT_TRUE(frontend_request_record(blob, 2, 1, type, parameter));
    EXPECT_EQ(type, 11u);
    EXPECT_EQ(parameter, 1u);
    EXPECT_FALSE(frontend_request_record(blob, 0, 0, type, parameter)) << "an absent category";
    EXPECT_FALSE(frontend_request_record(blob, 2, 2, type, parameter)) << "a record past the category's";
    // Records are 116 bytes long. In 32 bits, 116 * 0x7FFFFFFF wraps to 0xFFFFFF8C, that is -116,
    // so a bounds check on the wrapped product could land before the records.
    EXPECT_FALSE(frontend_request_record(blob, 2, 0x7FFFFFFF, type, parameter)) << "a record past the file";

    // The first record's relocation pointing at the file's last four bytes.
    std::vector<std::uint8_t> moved = file;
    // The file is 296 bytes, so this is 292, where only the first of the two words fits. Byte 12
    // holds the target of the first relocation pair, which starts at byte 8.
    const u32 target = static_cast<u32>(moved.size() - 4);
    std::memcpy(moved.data() + 12, &target, 4);
    // Opening still succeeds; the bad target is found only when the record is read.
    ASSERT_TRUE(velora::driving::course_reloc_blob_open_r077(moved.data(), moved.size(), blob));
    EXPECT_FALSE(frontend_request_record(blob, 2, 0, type, parameter)) << "two words past the end";
    // Pointing at the file's last two words whole: taken.
    const u32 last = static_cast<u32>(moved.size() - 8);
    std::memcpy(moved.data() + 12, &last, 4);
    // Two little-endian words: 21 43 00 00 reads as 0x4321. At offset 288 they replace the words
    // of record 1, which is not read again.
    std::memcpy(moved.data() + last, "\x21\x43\x00\x00\x65\x87\x00\x00", 8);
    ASSERT_TRUE(velora::driving::course_reloc_blob_open_r077(moved.data(), moved.size(), blob));
    ASSERT_TRUE(frontend_request_record(blob, 2, 0, type, parameter));
    EXPECT_EQ(type, 0x4321u);
    EXPECT_EQ(parameter, 0x8765u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
