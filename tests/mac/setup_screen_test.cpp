// The first-launch screen's software drawing.
#include "install/exe_setup_screen.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using velora::platform::SetupScreen;
using State = SetupScreen::State;

// Compared with what render() draws: the layout test takes the expected title width from this
// text. Its 34 characters are 203 columns wide, 406 pixels at scale 2.
constexpr const char* kTitle = "Velora PC Tidewater - first launch";

// The defaults are inside out, so the first matching pixel sets all four edges through min and
// max. A box still equal to Box{} means the colour was not found.
struct Box {
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;  // inclusive
    bool operator==(const Box&) const = default;
};

// The box of pixels of `colour` within rows [top, bottom).
Box box_of(const SetupScreen& s, std::uint32_t colour, int top, int bottom) {
    Box b;
    // Rows outside the screen are cut off here, so callers may pass a band that starts above the
    // first row or ends below the last.
    for (int y = std::max(0, top); y < std::min(bottom, s.height); ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.pixels[static_cast<std::size_t>(y) * s.width + x] == colour) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// Comparing the result with an exact set proves two things at once: the listed colours are present
// and no other is. A band wholly off the screen gives an empty set, not black.
std::set<std::uint32_t> colours_in(const SetupScreen& s, int top, int bottom) {
    std::set<std::uint32_t> c;
    for (int y = std::max(0, top); y < std::min(bottom, s.height); ++y)
        for (int x = 0; x < s.width; ++x) c.insert(s.pixels[static_cast<std::size_t>(y) * s.width + x]);
    return c;
}

// The leftmost and rightmost inked columns of a glyph (0 to 4).
int first_column(char c) {
    // A glyph is seven row bytes. Bit 4 (0x10) is the leftmost of its five columns and bit 0 the
    // rightmost, so a row of 0x11 inks columns 0 and 4.
    const std::uint8_t* rows = SetupScreen::glyph(static_cast<unsigned char>(c));
    for (int col = 0; col < 5; ++col)
        for (int r = 0; r < 7; ++r)
            if (rows[r] & (0x10 >> col)) return col;
    // A glyph without ink, which gives ink() no usable edge.
    return -1;
}
int last_column(char c) {
    const std::uint8_t* rows = SetupScreen::glyph(static_cast<unsigned char>(c));
    for (int col = 4; col >= 0; --col)
        for (int r = 0; r < 7; ++r)
            if (rows[r] & (0x10 >> col)) return col;
    return -1;
}
// Horizontal extent of the ink of `text` drawn at x with scale s.
std::pair<int, int> ink(int x, const std::string& text, int s) {
    // Characters advance six columns, five of glyph and one of gap. For six characters at x 128
    // and scale 3 the last glyph starts at 128 + 30 * 3 = 218; if its last inked column were 2,
    // the ink would end at 226. The text must not be empty, and its first and last characters must
    // have ink.
    return {x + first_column(text.front()) * s, x + (6 * static_cast<int>(text.size() - 1) + last_column(text.back()) + 1) * s - 1};
}

// Pixels are stored row by row. There is no bounds check, so x and y must lie on the screen.
std::uint32_t at(const SetupScreen& s, int x, int y) { return s.pixels[static_cast<std::size_t>(y) * s.width + x]; }

TEST(SetupScreen, LayoutAtScalesTwoThreeAndSix) {
    struct Case {
        int width, height, scale;
    };
    for (const Case c : {Case{640, 480, 2}, Case{1280, 720, 3}, Case{2560, 1440, 6}}) {
        SCOPED_TRACE(c.height);
        SetupScreen screen(c.width, c.height);
        screen.set_steps({"One", "Two", "Three"});
        // Step 0 is left as set_steps() made it, pending, so the three lines show three different
        // states.
        screen.set_step(1, State::running);
        screen.set_step(2, State::failed);
        screen.render();
        const int s = c.scale;
        EXPECT_EQ(screen.render_scale(), s);
        // The margins are a tenth of the width and an eighth of the height. At 1280 by 720 they
        // are 128 and 90, the numbers later tests write out directly.
        const int X = c.width / 10, Y = c.height / 8;

        // The title: light grey, exactly its text width and seven rows tall.
        const Box title = box_of(screen, SetupScreen::light_grey, Y - s, Y + 12 * s);
        // Box edges are inclusive, hence the - 1. At 640 by 480 the title spans columns 64 to 469
        // and rows 60 to 73.
        EXPECT_EQ(title, (Box{X, Y, X + SetupScreen::text_width(kTitle, s) - 1, Y + 7 * s - 1}));
        // Its first glyph, 'V', pixel block by pixel block.
        const std::uint8_t* v = SetupScreen::glyph('V');
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 5; ++col)
                for (int k : {0, s - 1}) {
                    const bool set = v[r] & (0x10 >> col);
                    EXPECT_EQ(at(screen, X + col * s + k, Y + r * s + k), set ? SetupScreen::light_grey : SetupScreen::black)
                        << r << "," << col;
                }

        // Steps one line height apart from 24 scale units below the title,
        // each in the colour of its state.
        const int step_y = Y + 24 * s;
        const std::uint32_t step_colour[] = {SetupScreen::mid_grey, SetupScreen::light_grey, SetupScreen::red};
        for (int i = 0; i < 3; ++i) {
            const int top = step_y + i * 12 * s;
            // Exactly black and the step's own colour: a neighbouring step reaching into this band
            // would add a third colour.
            EXPECT_EQ(colours_in(screen, top, top + 12 * s), (std::set<std::uint32_t>{SetupScreen::black, step_colour[i]}))
                << i;
            // The leftmost ink is that of an opening bracket in all three states, so the lines
            // stay aligned when a state changes.
            EXPECT_EQ(box_of(screen, step_colour[i], top, top + 12 * s).x0, X + first_column('[') * s) << i;
        }
        // Nothing else is drawn.
        EXPECT_EQ(colours_in(screen, step_y + 36 * s, c.height), (std::set<std::uint32_t>{SetupScreen::black}));
        EXPECT_EQ(colours_in(screen, 0, Y), (std::set<std::uint32_t>{SetupScreen::black}));
    }
}

TEST(SetupScreen, MessageProgressAndFooterFollowTheSteps) {
    SetupScreen screen(1280, 720);
    const int s = 3, X = 128, Y = 90;
    screen.set_steps({"Only"});
    screen.set_message("Enjoy!");
    screen.set_progress(0.5);
    screen.set_detail("Checking");
    // One character advances 18 pixels at scale 3. 56 of them take 1008, while 57 would need 1026,
    // more than the 1024 left between two margins of 128.
    screen.set_footer(std::string(60, 'f'));  // wraps at 56 characters
    screen.render();
    // From here y follows the layout downwards: 198 after the step, 270 after the message, 288 at
    // the progress line and 360 at the footer. A change to one distance moves what comes below it.
    int y = Y + 24 * s + 12 * s;  // after the title and the one step
    // The message comes one empty line below the steps, so its band starts 12 scale units further
    // down.
    const Box message = box_of(screen, SetupScreen::light_grey, y + 12 * s, y + 24 * s);
    EXPECT_EQ(std::make_pair(message.x0, message.x1), ink(X, "Enjoy!", s));
    y += 24 * s;
    y += 6 * s;
    const Box percent = box_of(screen, SetupScreen::light_grey, y, y + 7 * s);
    EXPECT_EQ(percent.y0, y);
    // The right edge depends on the character count, so this also checks the two spaces between
    // detail and percentage.
    EXPECT_EQ(std::make_pair(percent.x0, percent.x1), ink(X, "Checking  50%", s));
    y += 24 * s;
    const Box footer1 = box_of(screen, SetupScreen::mid_grey, y, y + 12 * s);
    const Box footer2 = box_of(screen, SetupScreen::mid_grey, y + 12 * s, y + 24 * s);
    EXPECT_EQ(std::make_pair(footer1.x0, footer1.x1), ink(X, std::string(56, 'f'), s));
    EXPECT_EQ(std::make_pair(footer2.x0, footer2.x1), ink(X, std::string(4, 'f'), s));
}

TEST(SetupScreen, ProgressTextClampsAndRounds) {
    struct Case {
        double progress;
        const char* detail;
        const char* text;
    };
    // Halves round up, as 12.5 gives 13%. Values above 1 stop at 100%, and a negative value hides
    // the whole text, detail included.
    const Case cases[] = {
        {0.004, "", "0%"},   {0.005, "", "1%"},    {0.125, "", "13%"},      {0.996, "", "100%"},
        {1.7, "", "100%"},   {0.0, "", "0%"},      {-1.0, "", ""},          {0.5, "Checking", "Checking  50%"},
        {-0.01, "Checking", ""},
    };
    for (const auto& c : cases) {
        SetupScreen screen(64, 48);
        screen.set_progress(c.progress);
        screen.set_detail(c.detail);
        EXPECT_EQ(screen.progress_text(), c.text) << c.progress;
    }
    // A hidden progress draws nothing.
    SetupScreen screen(1280, 720);
    screen.set_progress(-1);
    screen.render();
    // The band starts at row 162, below the title, which is still drawn in light grey.
    EXPECT_EQ(colours_in(screen, 90 + 24 * 3, 720), (std::set<std::uint32_t>{SetupScreen::black}));
}

TEST(SetupScreen, WrapBreaksAtSpacesAndCutsLongWords) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // Runs of spaces collapse to one, and empty text still gives one empty line. In "x abcdefghij
    // y" at width 4 the long word starts on a new line and is cut into fours; its rest "ij" has
    // room for " y", exactly four characters.
    const std::vector<Case> cases = {
        {"", 10, {""}},
        {"    ", 10, {""}},
        {"one  two   three", 20, {"one two three"}},
        {"aa bb cc", 5, {"aa bb", "cc"}},
        {"aa bb cc", 4, {"aa", "bb", "cc"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"ab cdefghij", 4, {"ab", "cdef", "ghij"}},
        {"abcdefgh", 4, {"abcd", "efgh"}},
        {"x abcdefghij y", 4, {"x", "abcd", "efgh", "ij y"}},
        // A width below 1 is taken as 1: every character its own line,
        // never an endless loop.
        {"ab c", 0, {"a", "b", "c"}},
        {"ab", -5, {"a", "b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetupScreen::wrap(c.text, c.width), c.lines) << '"' << c.text << "\" " << c.width;
    }
}

TEST(SetupScreen, ErrorViewHidesTitleAndSteps) {
    SetupScreen screen(1280, 720);
    screen.set_steps({"Pending step"});
    screen.set_error("Something failed", {"first line", "", "third"});
    screen.render();
    const int s = 3, X = 128, Y = 90;
    EXPECT_EQ(box_of(screen, SetupScreen::red, 0, 720), (Box{X, Y, X + SetupScreen::text_width("Something failed", s) - 1,
                                                              Y + 8 * s - 1}));  // 'g' ends two rows lower, on glyph row 5
    // Mid grey is absent, which shows that the pending step was not drawn.
    EXPECT_EQ(colours_in(screen, 0, 720),
              (std::set<std::uint32_t>{SetupScreen::black, SetupScreen::red, SetupScreen::light_grey}));
    // Lines start 6 scale units after the title; the empty line keeps its place.
    const int lines_y = Y + 12 * s + 6 * s;
    EXPECT_EQ(box_of(screen, SetupScreen::light_grey, lines_y, lines_y + 12 * s).y0, lines_y);
    // The empty second line takes rows 180 to 215, so the third starts at 216.
    EXPECT_EQ(colours_in(screen, lines_y + 12 * s, lines_y + 24 * s), (std::set<std::uint32_t>{SetupScreen::black}));
    EXPECT_EQ(box_of(screen, SetupScreen::light_grey, lines_y + 24 * s, lines_y + 36 * s).x0, X + first_column('t') * s);
}

TEST(SetupScreen, GlyphsOutsideTheFontDrawAsQuestionMarksAndDescendersSitLower) {
    SetupScreen a(40, 20), b(40, 20);
    // Both bytes are outside the font and are replaced one by one, not decoded together as a
    // multibyte character.
    a.text(0, 0, "\xC3\x7F", 1, SetupScreen::light_grey);
    b.text(0, 0, "??", 1, SetupScreen::light_grey);
    EXPECT_EQ(a.pixels, b.pixels);
    // These compare addresses: an unknown code returns the very rows of the question mark.
    EXPECT_EQ(SetupScreen::glyph(0), SetupScreen::glyph('?'));
    EXPECT_EQ(SetupScreen::glyph(200), SetupScreen::glyph('?'));

    for (char c : {'g', 'p', 'q', 'y', 'a', 'A'}) {
        SetupScreen s(20, 20);
        s.text(0, 0, std::string(1, c), 2, SetupScreen::light_grey);
        const Box box = box_of(s, SetupScreen::light_grey, 0, 20);
        const std::uint8_t* rows = SetupScreen::glyph(static_cast<unsigned char>(c));
        // The search for the first inked row has no upper bound, so the characters tested must
        // have ink.
        int first = 0;
        while (!rows[first]) ++first;
        // The shift is in glyph rows and is scaled with them: at scale 2 these four letters sit
        // four pixels lower.
        const int d = (c == 'g' || c == 'p' || c == 'q' || c == 'y') ? 2 : 0;
        EXPECT_EQ(box.y0, (first + d) * 2) << c;
    }
}

TEST(SetupScreen, FillBlendsAndClips) {
    struct Case {
        int alpha;
        std::uint32_t colour, old, result;
    };
    // The alpha argument sets the blend, not the colour's own top byte. It is clamped to 0 to 255,
    // and below 255 the result is opaque.
    const Case cases[] = {
        {255, 0x12345678, 0xFF000000, 0x12345678},  // written unchanged, alpha byte too
        {400, 0x12345678, 0xFF000000, 0x12345678},
        {0, 0xFFFFFFFF, 0x00102030, 0xFF102030},    // old colour kept, made opaque
        {-7, 0xFFFFFFFF, 0x00102030, 0xFF102030},
        {128, 0xFF0000FF, 0xFF000000, 0xFF000080},  // 255 * 128/255 = 128
        {51, 0xFFC8C8C8, 0xFF000000, 0xFF282828},   // 200 * 0.2 = 40
        {85, 0xFF0000FF, 0xFF000003, 0xFF000057},   // 255/3 + 2 = 87
    };
    for (const auto& c : cases) {
        SetupScreen s(4, 4);
        std::fill(s.pixels.begin(), s.pixels.end(), c.old);
        // The last two coordinates are width and height, so pixels 1 and 2 are covered both ways
        // and the corners must keep the old colour.
        s.fill(1, 1, 2, 2, c.colour, c.alpha);
        EXPECT_EQ(at(s, 1, 1), c.result) << c.alpha;
        EXPECT_EQ(at(s, 2, 2), c.result) << c.alpha;
        EXPECT_EQ(at(s, 0, 0), c.old) << c.alpha;
        EXPECT_EQ(at(s, 3, 3), c.old) << c.alpha;
    }
    SetupScreen s(8, 8);
    // Seven pixels from -5 end before 2, leaving only columns and rows 0 and 1.
    s.fill(-5, -5, 7, 7, SetupScreen::red);
    EXPECT_EQ(box_of(s, SetupScreen::red, 0, 8), (Box{0, 0, 1, 1}));
    // Here x plus width does not fit in an int, so clipping must not depend on that sum.
    s.fill(6, 6, INT32_MAX, INT32_MAX, SetupScreen::mid_grey);
    EXPECT_EQ(box_of(s, SetupScreen::mid_grey, 0, 8), (Box{6, 6, 7, 7}));
    s.fill(INT32_MAX, 0, INT32_MAX, 8, SetupScreen::light_grey);
    s.fill(2, 2, -3, 4, SetupScreen::light_grey);
    EXPECT_EQ(box_of(s, SetupScreen::light_grey, 0, 8), Box{});
    // Text running off the screen is clipped, not written past it.
    s.text(5, 5, "WWWWWWWW", 3, SetupScreen::light_grey);
    // At scale 3 the text is 21 rows tall and ends at row -20, wholly above the screen.
    s.text(-40, -40, "WWWWWWWW", 3, SetupScreen::light_grey);
}

TEST(SetupScreen, ShadowIsBlackAndOffsetByHalfTheScale) {
    for (int scale : {1, 2, 4, 5}) {
        SetupScreen s(60, 60);
        // On a black background the black shadow could not be told apart.
        std::fill(s.pixels.begin(), s.pixels.end(), SetupScreen::mid_grey);
        s.text(10, 10, "|", scale, SetupScreen::light_grey, true);
        // Halving rounds down but never below one pixel: scales 1, 2, 4 and 5 give 1, 1, 2 and 2.
        const int off = std::max(1, scale / 2);
        const Box text = box_of(s, SetupScreen::light_grey, 0, 60);
        const Box shadow = box_of(s, SetupScreen::black, 0, 60);
        EXPECT_EQ(shadow.x1, text.x1 + off) << scale;
        EXPECT_EQ(shadow.y1, text.y1 + off) << scale;
    }
}

TEST(SetupScreen, StepsModel) {
    SetupScreen s(10, 10);
    EXPECT_EQ(s.pixels.size(), 100u);
    // A new screen starts with its progress hidden, since negative means not shown.
    EXPECT_LT(s.progress, 0);
    s.set_steps({"a", "b"});
    s.set_step(1, State::done);
    s.set_step(7, State::failed);  // past the end: ignored
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].state, State::pending);
    EXPECT_EQ(s.steps[1].state, State::done);
    // A second call replaces the list, and the states set before do not carry over.
    s.set_steps({"c"});
    ASSERT_EQ(s.steps.size(), 1u);
    EXPECT_EQ(s.steps[0].state, State::pending);
    // Three advances of six columns, less the gap after the last glyph, make 17 columns.
    EXPECT_EQ(SetupScreen::text_width("abc", 3), 3 * 17);
}

}  // namespace
