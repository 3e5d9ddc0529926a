// The LAN race options screen (kind 26) as translations of the network set,
// through the fixture with every outside callee stood in: init, the option
// lists from the stored indices, the value lines, the control's ring of rows
// and ready position, the value changes, apply and cancel, suspend and
// delete.
#include <algorithm>
#include <string>

#include "frontend/frontend_text_widget.h"
#include "net_screens_fixture.h"
#include "support/guest_ranges.h"
#include "support/lan_options_constants.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using test_support::option_text;
// The addresses below are laid out by hand inside one guest region, so a new record has to stay
// clear of the screen, which takes 8916 bytes from W + 0x8000.
constexpr std::uint32_t W = kScreensRecords;
constexpr std::uint32_t kScreen = W + 0x8000, kRuntime = W + 0x100, kTexts = 0x0D000000;
// The two slots differ in the bytes they pop: kSlot takes no argument, kInputSlot takes one word.
constexpr std::uint32_t kSlot = kSlotBare, kInputSlot = kSlotOne;
constexpr std::uint32_t kWindowVtable = W + 0x200, kWidgetVtable = W + 0x240;
// kRows, kWindow and kCaption are whole addresses, while kReady to kDim below are offsets that
// still need kScreen added.
constexpr std::uint32_t kIndices = 0x8360D8, kRows = kScreen + 0x34, kWindow = kScreen + 0x101C;
constexpr std::uint32_t kCaption = kScreen + 0x54C;
// kDim is a byte of the choice list itself: the list starts at 0x34 and its byte 0x1B lies at 0x34
// + 0x1B = 0x4F. kExit is the screen's last word, as 0x22D0 + 4 = 8916.
constexpr std::uint32_t kReady = 0x22CC, kLeaving = 0x22CD, kExit = 0x22D0, kChanged = 0x1018, kDim = 0x4F;
// Ten list records of 20 bytes: table address, entry count, current entry, wrap byte, and a word
// that init sets to 10. They end at 0x9D8 + 200 = 0xAA0, where the labels begin.
constexpr std::uint32_t list(std::uint32_t i) { return kScreen + 0x9D8 + 20 * i; }
// Ten labels of 140 bytes end at 0xAA0 + 1400 = 0x1018, the change byte, so a wrong stride would
// run into the screen's flags.
constexpr std::uint32_t label(std::uint32_t i) { return kScreen + 0xAA0 + 140 * i; }
// A fractional step makes truncation visible: label 3 lands on 3 * 1.5 = 4.5, stored as 4.
constexpr float kStep = 1.5f, kTop = 40.0f, kTopOffset = 30.0f;

class LanRaceOptionsTest : public NetScreensTest {
protected:
    // The input slot reads input when it is called, so a test can change it between frames. SetUp
    // copies mode into guest memory once; a later change has to be written to kRuntime + 8.
    std::uint32_t input = 12, mode = 1;
    std::vector<std::uint32_t> drawn;                              // labels drawn
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // label, y
    std::vector<std::pair<std::uint32_t, std::uint32_t>> texts;   // label, text
    std::vector<std::uint32_t> style;                              // the list's style words

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x8360C0, 0x80);
        f.block(0x7D6800, 0x100);
        f.block(0x68A600, 0x100);
        f.block(kTexts, 0x1000);
        // Each allocation gets its own guest memory of the size asked for.
        f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
        // The words are gathered first and written afterwards, one image word per address: the
        // option tables that the lists point into.
        test_support::lan_options_constants([&](std::uint32_t a, std::uint32_t v) { words.push_back({a, v}); });
        for (const auto& [a, v] : words) f.image32(a, {v});
        // Control asks for its input through the screen's own method table, so replacing the entry
        // at +20 is enough to feed it action codes.
        f.image32(0x5C1C48 + 20, {kInputSlot});
        f.image32(0x62806C, {bits(kStep)});
        f.image32(0x6281CC, {bits(kTopOffset)});
        f.image32(0x5C1C60, {0, 0xC0240000});  // -10.0
        f.image32(0x5C1C70, {bits(2.0f)});
        f.image(0x6255D5, {'-', 0});
        f.put32(kRuntime + 8, mode);
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kRuntime; });
        // A text's address is kTexts plus its id, so subtracting kTexts from a recorded argument
        // gives the id back. Ids have to stay below 0x1000, the size of the block.
        f.stand_in(0x465EB0, 0, [](TranslatedFixture&, const PcRaceCall& c) { return kTexts + c.args[0]; });
        for (const std::uint32_t a : {0x465250u, 0x465970u, 0x4659F0u, 0x441130u, 0x48E440u, 0x48E490u,
                                      0x48F4D0u, 0x48F950u, 0x5801A7u, 0x42D280u})
            watch(a);
        // The style block as the game's constructor leaves it: the caption
        // takes all of it.
        f.stand_in(0x48D570, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            platform::frontend_text_format_construct_48d570(x.memory.bytes(c.ecx, 1080));
            return c.ecx;
        });
        // The answer is a float left on the x87 stack, not in eax; the 0 returned here is only the
        // eax value.
        f.stand_in(0x48CAE0, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, kTop);
            return 0u;
        });
        // The second number is the bytes of arguments the callee removes itself. It must match the
        // real routine or the caller's stack is off after the call: 0x48D0C0 takes nine words,
        // hence 36.
        for (const auto& [a, pops] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                 {0x48D0C0, 36}, {0x48E530, 8}, {0x440F70, 12}, {0x465860, 44}, {0x4653C0, 16},
                 {0x4EDAF0, 20}, {0x48E250, 4}, {0x48E260, 8}, {0x48E280, 8}, {0x48E2A0, 4}, {0x48EF30, 4},
                 {0x58165D, 16}})
            f.stand_in(a, pops);
        f.stand_in(0x48EE80, 0);
        f.stand_in(0x454140, 0);
        f.stand_in(0x4249F0, 0);  // the lists' step sound
        // Only the label and its y are kept; args[0] is left out of the record.
        f.stand_in(0x4EDCC0, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            placed.push_back({c.ecx, c.args[1]});
            return 0u;
        });
        f.stand_in(0x4EDCF0, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            texts.push_back({c.ecx, c.args[0]});
            return 0u;
        });
        f.stand_in(0x4EDB90, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            drawn.push_back(c.ecx);
            return 0u;
        });
        // The choice list: init empties it; rows chain as the native adder
        // chains them, shown and selectable; previous and next move by one.
        f.stand_in(0x48D970, 32, [this](TranslatedFixture& x, const PcRaceCall& c) {
            // The style words are copied during the call because args[6] is only a pointer into
            // guest memory, which may hold something else by the time a test looks.
            style.clear();
            for (const std::uint32_t at : {1024u, 1028u, 1056u, 1068u, 1072u}) style.push_back(x.u32(c.args[6] + at));
            x.put32(c.ecx, 0), x.put32(c.ecx + 4, 0), x.put32(c.ecx + 8, 0);
            return c.ecx;
        });
        // Appends a row and answers its index. The list holds the current row at +0, the count at
        // +4 and the first item at +8; an item holds shown at +4, selectable at +8, its text at
        // +0x150 and the next item at +0x5DC. The walk ends on a zero link, so a fresh item must
        // read zero there.
        f.stand_in(0x48DB30, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t rows = c.ecx, n = x.u32(rows + 4), item = x.bump(1504);
            x.put32(item + 4, 1), x.put32(item + 8, 1), x.put32(item + 0x150, c.args[0]);
            std::uint32_t at = rows + 8;
            while (x.u32(at) != 0) at = x.u32(at) + 0x5DC;
            x.put32(at, item);
            x.put32(rows + 4, n + 1);
            return n;
        });
        // Neither move checks a bound or skips a hidden row. The ends of the ring must therefore
        // be handled by the control routine before it calls these.
        f.stand_in(0x48DC10, 4, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx, x.u32(c.ecx) - 1), 0u; });
        f.stand_in(0x48DC60, 4, [](TranslatedFixture& x, const PcRaceCall& c) { return x.put32(c.ecx, x.u32(c.ecx) + 1), 0u; });
        for (std::uint32_t i = 1; i <= 4; ++i) {
            f.put32(kWindowVtable + 4 * i, kSlot);
            f.put32(kWidgetVtable + 4 * i, kSlot);
        }
        f.stand_in(kSlot, 0);
        f.stand_in(kInputSlot, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1u) << "the input action is asked with 1";
            return input;
        });
    }
    // A screen as the constructor leaves it, then its init.
    void open() {
        // Every byte of the screen is cleared, so flags and rows have to be set after this call.
        // The stored indices lie outside the screen and have to be set before it, since init reads
        // them.
        for (std::uint32_t i = 0; i < 8916; ++i) f.put8(kScreen + i, 0);
        f.put32(kScreen, 0x5C1C48);
        f.put32(kScreen + 8, 26);
        f.put32(kScreen + 0x54C, kWidgetVtable);
        f.put32(kWindow, kWindowVtable);
        // From here f.calls holds init's calls only. The placed, drawn and texts vectors are not
        // cleared and go on collecting.
        f.calls.clear();
        EXPECT_EQ(f.run(0x4936B0, kScreen, {}).eax & 0xFF, 1u);
    }
    // Follows the links from the first item with no check for the end, so row must be below the
    // list's count.
    std::uint32_t item(std::uint32_t row) const {
        std::uint32_t p = f.u32(kRows + 8);
        for (std::uint32_t i = 0; i < row; ++i) p = f.u32(p + 0x5DC);
        return p;
    }
    bool shown(std::uint32_t row) const { return f.u32(item(row) + 4) != 0; }
    std::uint32_t entry(std::uint32_t i) const { return f.u32(list(i) + 8); }
    // A table entry is eight bytes, the text id and then the value. The value is what gets stored
    // as the option's index, and it can differ from the entry's position.
    std::uint32_t value(std::uint32_t i) const { return f.u32(f.u32(list(i)) + 8 * entry(i) + 4); }
    std::uint32_t text_of(std::uint32_t i) const { return f.u32(f.u32(list(i)) + 8 * entry(i)); }
    // Runs one control call with the given action code. As the tests use them: 0 confirms, 1
    // cancels, 2 is up, 3 left, 4 down, 5 right, and 12 only lets the rows refresh.
    std::uint32_t control(std::uint32_t code) {
        input = code;
        return f.run(0x493920, kScreen, {}).eax;
    }
    std::uint8_t flag(std::uint32_t offset) const { return f.u8(kScreen + offset); }
    std::int32_t row() const { return static_cast<std::int32_t>(f.u32(kRows)); }
    // What the first control call after init writes of the rows shown: rows
    // 5 and 7 hidden and unselectable (lists 4 and 6 stand on texts 282 and
    // 398), the window's height over the eight rows left.
    void rows_refreshed(test_support::GuestWrites& w) const {
        // Holds only while lists 4 and 6 stand on their entry 0. With rows 3, 5 and 7 hidden seven
        // rows remain, and one step more gives 8 * 1.5 = 12, so the height is 12 + 80 = 92.
        for (const std::uint32_t r : {5u, 7u}) w.u32(item(r) + 4, 0).u32(item(r) + 8, 0);
        w.u16(kWindow + 0x38, static_cast<std::uint16_t>(static_cast<std::int32_t>(8 * kStep) + 80));
    }
};

// Checks one init call from the arguments its callees received and from the fields it left in the
// screen. The stored indices cover a value the list has (option 1) and one it lacks (option 2).
TEST_F(LanRaceOptionsTest, InitBuildsTheWindowRowsListsAndCaption) {
    for (std::uint32_t i = 0; i < 10; ++i) f.put32(kIndices + 4 * i, 1);
    f.put32(kIndices + 4 * 2, 77);  // no entry of list 2 carries it
    f.put8(kScreen + kLeaving, 1);
    open();
    const auto opened = f.calls_to(0x48D0C0);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].ecx, kWindow);
    EXPECT_EQ(std::vector<std::uint32_t>(opened[0].args, opened[0].args + 9),
              (std::vector<std::uint32_t>{kTexts + 931, 0x6255D5, 0, bits(120.0f), bits(60.0f), bits(400.0f),
                                          bits(320.0f), 8, 0}));
    const auto init = f.calls_to(0x48D970);
    ASSERT_EQ(init.size(), 1u);
    EXPECT_EQ(init[0].args[0], 0x65E6C4u);
    EXPECT_EQ(std::vector<std::uint32_t>(init[0].args + 1, init[0].args + 6), (std::vector<std::uint32_t>{1, 2, 1, 0, 96}));
    EXPECT_EQ(style, (std::vector<std::uint32_t>{9, 13, 0xFF3F474A, bits(3.0f), bits(2.0f)}));
    // The caption styled from the same block: its text printed first, then
    // the block's words over the constructor's defaults, its position the
    // block's until it is placed.
    const auto prints = f.calls_to(0x48EE80);
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[0].args[0], kCaption);
    EXPECT_EQ(prints[0].args[1], init[0].args[6]) << "the caption styled from the same block";
    expect_block_style(kCaption, 9, 13, 0xFF3F474A, 3.0f, 2.0f);
    const auto insets = f.calls_to(0x48E260);
    ASSERT_EQ(insets.size(), 1u);
    // The inset is 40 - 30 + 1.5 = 11.5.
    EXPECT_EQ(insets[0].args[1], bits(kTop - kTopOffset + kStep));
    EXPECT_EQ(f.u32(kRows + 0x468), 12u);
    std::vector<std::uint32_t> row_texts;
    for (const PcRaceCall& c : f.calls_to(0x48DB30)) row_texts.push_back(c.args[0] - kTexts);
    EXPECT_EQ(row_texts, (std::vector<std::uint32_t>{227, 231, 259, 273, 281, 288, 397, 390, 402, 410}));
    // Row 5 is still shown although list 4 fell back to entry 0, text 282: init hides row 3 alone,
    // and rows 5 and 7 wait for the first control call.
    for (std::uint32_t r = 0; r < 10; ++r) EXPECT_EQ(shown(r), r != 3) << "row " << r;
    // The lists on their stored indices; 77 selects entry 0.
    EXPECT_EQ(f.u32(list(1)), 0x65E748u);
    EXPECT_EQ(f.u32(list(1) + 4), 26u);
    EXPECT_EQ(entry(1), 1u);
    EXPECT_EQ(entry(2), 0u);
    EXPECT_EQ(f.u32(list(5)), 0x65E880u) << "option 4's stored 1 names no table of its own";
    EXPECT_EQ(f.u32(list(7)), 0x65E9A0u);
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(f.u32(list(i) + 16), 10u) << i;
        EXPECT_EQ(f.u8(list(i) + 12), 0u) << "no list wraps";
    }
    const auto labels = f.calls_to(0x4EDAF0);
    ASSERT_EQ(labels.size(), 10u);
    // The labels start out one step apart, truncated, and get their final y from the display call.
    for (std::uint32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(labels[i].ecx, label(i));
        EXPECT_EQ(std::vector<std::uint32_t>(labels[i].args, labels[i].args + 5),
                  (std::vector<std::uint32_t>{kTexts + text_of(i), 320, static_cast<std::uint32_t>(i * kStep), 134,
                                              0xFF3F474A}))
            << i;
        EXPECT_EQ(f.u32(label(i)), 10u) << "the label's layer";
    }
    // The window's height: nine rows shown and one more, a step each.
    EXPECT_EQ(f.u16(kWindow + 0x38), static_cast<std::uint16_t>(static_cast<std::int32_t>(10 * kStep) + 80));
    EXPECT_EQ(prints[1].args[0], kCaption);
    EXPECT_EQ(prints[1].args[1], kTexts + 419);
    // The last placement counts, because styling the caption places it too. Its y is 40 - 30 + 6 =
    // 16.
    EXPECT_EQ(f.calls_to(0x48E530).back().args[0], bits(200.0f));
    EXPECT_EQ(f.calls_to(0x48E530).back().args[1], bits(kTop - kTopOffset + 6.0f));
    EXPECT_EQ(f.u32(0x68A670), 5u) << "the opening token";
    const auto fade = f.calls_to(0x440F70);
    ASSERT_EQ(fade.size(), 1u);
    EXPECT_EQ(fade[0].ecx, kRuntime);
    EXPECT_EQ(std::vector<std::uint32_t>(fade[0].args, fade[0].args + 3), (std::vector<std::uint32_t>{1, 30, 7}));
    // Set by init so that the first display call writes the label texts.
    EXPECT_EQ(flag(kChanged), 1u);
    EXPECT_EQ(flag(kLeaving), 0u);
    EXPECT_EQ(flag(kReady), 0u);
    EXPECT_EQ(flag(kDim), 0u);
}

// List 5's table by option 4's stored index at init; list 7's by list 6's
// value.
TEST_F(LanRaceOptionsTest, ChosenTablesAtInit) {
    struct Case {
        std::uint32_t option4, option6, list5, count5, list7, count7;
    };
    // The tables of list 5 lie one after another at eight bytes an entry: 0x65E880 + 3 * 8 =
    // 0x65E898, and 21 entries further is 0x65E940. Stored 0 and 5 both end on the three-entry
    // table.
    const Case cases[] = {{0, 0, 0x65E880, 3, 0x65E9A0, 6}, {2, 2, 0x65E898, 21, 0x65E9A0, 6},
                          {3, 3, 0x65E940, 5, 0x65E9D0, 3}, {4, 9, 0x65E968, 4, 0x65E9A0, 6},
                          {5, 3, 0x65E880, 3, 0x65E9D0, 3}};
    for (const Case& c : cases) {
        f.put32(kIndices + 16, c.option4);
        f.put32(kIndices + 24, c.option6);
        // Value 2 stands at entry 2 in each of the tables used here, so the same stored index
        // serves all cases.
        f.put32(kIndices + 20, 2);
        open();
        EXPECT_EQ(f.u32(list(5)), c.list5) << c.option4;
        EXPECT_EQ(f.u32(list(5) + 4), c.count5) << c.option4;
        EXPECT_EQ(entry(5), c.count5 > 2 ? 2u : 0u) << "the stored index of option 5 selects at init";
        EXPECT_EQ(f.u32(list(7)), c.list7) << c.option6;
        EXPECT_EQ(f.u32(list(7) + 4), c.count7) << c.option6;
    }
}

// The value lines: line 3 never takes space, line 5 hides on text 282 and
// line 7 on 398; the lines below move up by 17.
TEST_F(LanRaceOptionsTest, ValueLinesSkipTheHiddenRows) {
    struct Case {
        std::uint32_t option4, option6;
        bool ready;
        std::vector<std::uint32_t> lines;
    };
    const std::vector<Case> cases = {
        {2, 2, false, {0, 1, 2, 4, 5, 6, 7, 8, 9}},
        {0, 2, false, {0, 1, 2, 4, 6, 7, 8, 9}},
        {2, 0, true, {0, 1, 2, 4, 5, 6, 8, 9}},
        {0, 0, false, {0, 1, 2, 4, 6, 8, 9}},
    };
    for (const Case& c : cases) {
        f.put32(kIndices + 16, c.option4);
        f.put32(kIndices + 24, c.option6);
        open();
        f.put8(kScreen + kReady, c.ready ? 1 : 0);
        // The order matters: init leaves the change byte set for the first pass, the display call
        // clears it, and the second pass finds it clear.
        for (const bool changed : {true, false}) {
            placed.clear(), drawn.clear(), texts.clear(), f.calls.clear();
            f.run(0x4933A0, kScreen, {});
            // (40 - 30) + 240 + 4 = 254 for the first line.
            const std::int32_t first = static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(kTop - kTopOffset) + 240) + 4.0f);
            ASSERT_EQ(placed.size(), 10u) << "every label is moved";
            std::vector<std::uint32_t> lines;
            std::int32_t y = first;
            for (std::uint32_t i = 0; i < 10; ++i) {
                // A hidden label is moved as well but takes no space, so it shares its y with the
                // next line: label 3 and label 4 both go to 254 + 3 * 17 = 305.
                EXPECT_EQ(placed[i], (std::pair<std::uint32_t, std::uint32_t>{label(i), static_cast<std::uint32_t>(y)}))
                    << i;
                if (std::find(c.lines.begin(), c.lines.end(), i) != c.lines.end()) lines.push_back(i), y += 17;
            }
            std::vector<std::uint32_t> drawn_lines;
            for (const std::uint32_t l : drawn) drawn_lines.push_back((l - label(0)) / 140);
            EXPECT_EQ(drawn_lines, c.lines) << c.option4 << "/" << c.option6;
            EXPECT_EQ(texts.size(), changed ? c.lines.size() : 0u) << "texts only when changed";
            EXPECT_EQ(flag(kChanged), 0u);
            const auto picture = f.calls_to(0x465860);
            ASSERT_EQ(picture.size(), 1u) << "the picture configured every frame";
            EXPECT_EQ(picture[0].args[1], c.ready ? 46u : 45u);
            EXPECT_EQ(f.calls_to(0x465250).size(), 1u);
            EXPECT_EQ(f.calls_to(0x465970).size(), 1u);
            // The picture follows the last line. With nine lines y ends at 254 + 9 * 17 = 407, p
            // is 10 + 167 = 177, and the caption goes to 177 + 240 = 417.
            const std::int32_t p = static_cast<std::int32_t>(10.0 + (y - 240));
            EXPECT_EQ(f.calls_to(0x4653C0).at(0).args[1], bits(static_cast<float>(p)));
            EXPECT_EQ(f.calls_to(0x48E530).at(0).args[1], bits(static_cast<float>(p + 240)));
            EXPECT_EQ(f.u32(kScreen + 0x54C + 0x480), 12u);
        }
    }
}

// The leaving byte alone has to stop the display: no callee is reached and no guest memory
// changes.
TEST_F(LanRaceOptionsTest, DisplayDrawsNothingWhileLeaving) {
    open();
    f.put8(kScreen + kLeaving, 1);
    f.calls.clear();
    const auto drawn_nothing = test_support::GuestDiff::writable(f.memory);
    f.run(0x493BB0, kScreen, {});
    EXPECT_TRUE(f.calls.empty()) << "neither the list, the caption nor the window";
    EXPECT_TRUE(drawn_nothing.wrote(test_support::GuestWrites()));
}

// Up and down in the ring of rows and the ready position.
TEST_F(LanRaceOptionsTest, TheRingOfRowsAndTheReadyPosition) {
    struct Case {
        const char* name;
        std::int32_t row;
        bool ready;
        std::uint32_t code;
        std::int32_t want_row;
        bool want_ready;
    };
    const Case cases[] = {
        {"down on the last row: ready", 9, false, 4, 9, true},
        {"down again: row 0", 9, true, 4, 0, false},
        {"up when ready: row 9", 0, true, 2, 9, false},
        {"up on row 0: ready", 0, false, 2, 0, true},
        {"up from row 4: the previous row", 4, false, 2, 3, false},
        {"up from row 1: row 0", 1, false, 2, 0, false},
        {"down from row 8: row 9", 8, false, 4, 9, false},
        {"down from row 4: the next row", 4, false, 4, 5, false},
        {"confirm on a row: ready", 6, false, 0, 6, true},
        {"code 6 does nothing", 6, false, 6, 6, false},
    };
    for (const Case& c : cases) {
        open();
        f.put32(kRows, static_cast<std::uint32_t>(c.row));
        f.put8(kScreen + kReady, c.ready ? 1 : 0);
        // The same byte as kScreen + kDim. It is set together with ready because control changes
        // the two as a pair.
        f.put8(kRows + 0x1B, c.ready ? 1 : 0);
        // A value other than 0 makes the clearing by a confirm show up in the diff; the other
        // codes must leave the 9 in place.
        f.put32(kScreen + kExit, 9);
        const auto ring = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(c.code), 0u) << c.name;
        // The row, the ready byte with the list's dim byte, the exit code
        // cleared by a confirm, over the rows' refresh; never the leaving byte.
        test_support::GuestWrites moved;
        rows_refreshed(moved);
        if (c.want_row != c.row) moved.u32(kRows, static_cast<std::uint32_t>(c.want_row));
        if (c.want_ready != c.ready) moved.u8(kScreen + kReady, c.want_ready ? 1 : 0).u8(kScreen + kDim, c.want_ready ? 1 : 0);
        if (c.code == 0) moved.u32(kScreen + kExit, 0);
        EXPECT_TRUE(ring.wrote(moved)) << c.name;
    }
}

TEST_F(LanRaceOptionsTest, ValuesChangeWithinTheirListsOnly) {
    f.put32(kIndices + 4, 25);
    open();
    ASSERT_EQ(entry(1), 25u);
    f.put32(kRows, 1);
    // Init leaves the change byte at 1, so it is cleared here to make the mark visible in the
    // diff.
    f.put8(kScreen + kChanged, 0);
    auto stepped = test_support::GuestDiff::writable(f.memory);
    control(5);
    test_support::GuestWrites changed;
    rows_refreshed(changed);
    changed.u8(kScreen + kChanged, 1);
    EXPECT_TRUE(stepped.wrote(changed)) << "no step past the last entry, the change marked all the same";
    stepped = test_support::GuestDiff::writable(f.memory);
    control(3);
    // The change byte is still 1 from the step before, so the entry is the only difference. The
    // same holds for the next check on row 0.
    EXPECT_TRUE(stepped.wrote(test_support::GuestWrites().u32(list(1) + 8, 24)));
    f.put32(kRows, 0);
    stepped = test_support::GuestDiff::writable(f.memory);
    control(3);
    EXPECT_TRUE(stepped.wrote(test_support::GuestWrites())) << "no step before the first";
    // In the ready position left and right change nothing.
    control(0);
    ASSERT_EQ(flag(kReady), 1u);
    // Cleared again, so that a mark made in the ready position would show.
    f.put8(kScreen + kChanged, 0);
    stepped = test_support::GuestDiff::writable(f.memory);
    control(5);
    EXPECT_TRUE(stepped.wrote(test_support::GuestWrites())) << "in the ready position";
}

// List 4 on text 282 hides row 5 on the next call; back on a value with a
// table, row 5 shows again with list 5 rebuilt at entry 0.
TEST_F(LanRaceOptionsTest, RowsFiveAndSevenFollowTheirLists) {
    f.put32(kIndices + 16, 2);
    f.put32(kIndices + 20, 7);
    f.put32(kIndices + 24, 2);
    open();
    ASSERT_EQ(entry(5), 7u);
    f.put32(kRows, 4);
    // Control refreshes the rows first and acts on the input afterwards. The step rebuilds list 5
    // at once, while row 5 keeps its old state until the following call.
    control(3);  // to entry 0: text 282
    EXPECT_EQ(text_of(4), 282u);
    EXPECT_TRUE(shown(5)) << "not before the next call";
    EXPECT_EQ(f.u32(list(5)), 0x65E880u);
    control(12);
    EXPECT_FALSE(shown(5));
    EXPECT_EQ(f.u32(item(5) + 8), 0u) << "nor selectable";
    // Two steps from entry 0 pass value 2 and stop on value 3, whose table is the five-entry one.
    control(5);
    control(5);  // value 3
    EXPECT_EQ(f.u32(list(5)), 0x65E940u);
    EXPECT_EQ(entry(5), 0u) << "rebuilt at entry 0 whatever the stored index";
    control(12);
    EXPECT_TRUE(shown(5));
    EXPECT_EQ(f.u32(item(5) + 8), 1u);
    // Row 7 on list 6's 398 and on its other entries.
    f.put32(kRows, 6);
    control(3);
    EXPECT_EQ(text_of(6), 398u);
    control(12);
    EXPECT_FALSE(shown(7));
    control(5), control(5);  // value 3
    EXPECT_EQ(f.u32(list(7)), 0x65E9D0u);
    control(12);
    EXPECT_TRUE(shown(7));
    // The window's height follows the rows shown.
    EXPECT_EQ(f.u16(kWindow + 0x38), static_cast<std::uint16_t>(static_cast<std::int32_t>(10 * kStep) + 80));
    f.put32(kRows, 4);
    // List 4 stands on entry 2, so the third step to the left has nothing left to do. Row 5 then
    // hides: eight rows and one more give 9 * 1.5 = 13.5, truncated to 13, and a height of 93.
    control(3), control(3), control(3);
    control(12);
    EXPECT_EQ(f.u16(kWindow + 0x38), static_cast<std::uint16_t>(static_cast<std::int32_t>(9 * kStep) + 80));
}

// Confirm in the ready position stores all ten values, hidden rows' too,
// converts them and leaves; every later call hands over to the lobby.
TEST_F(LanRaceOptionsTest, ApplyingStoresConvertsAndHandsOver) {
    // 0xEE matches none of the values the lists end on, so an index that applying failed to write
    // would be caught below.
    for (std::uint32_t i = 0; i < 10; ++i) f.put32(kIndices + 4 * i, 0xEE);
    open();
    f.put32(kRows, 2);
    control(5);  // list 2 to entry 1
    // The first confirm only enters the ready position; the second one applies.
    control(0);
    ASSERT_EQ(flag(kReady), 1u);
    f.calls.clear();
    EXPECT_EQ(control(0), 0u);
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(f.u32(kIndices + 4 * i), value(i)) << i;
    EXPECT_EQ(f.u32(kIndices + 8), 1u);
    EXPECT_EQ(f.u32(kIndices + 12), 0u) << "hidden row 3's value too";
    const auto converted = f.calls_to(0x48F950);
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0].ecx, 0x659930u);
    EXPECT_EQ(f.u32(kScreen + kExit), 4u);
    EXPECT_EQ(flag(kLeaving), 1u);
    EXPECT_EQ(f.u32(0x68A670), 7u) << "the closing token";
    EXPECT_EQ(f.calls_to(0x441130).at(0).ecx, kRuntime);
    EXPECT_EQ(f.calls_to(0x48E440).at(0).ecx, kRows);
    for (const std::uint32_t m : {1u, 0u}) {
        // Written to guest memory because the hand-over reads the runtime's word on each call and
        // passes it on as the first argument.
        f.put32(kRuntime + 8, m);
        f.put32(0x7D68D8, 0);
        f.calls.clear();
        // Code 1 would cancel on a live screen. Here the exit code 4 decides: the call answers 0
        // and opens the lobby again.
        EXPECT_EQ(control(1), 0u);
        EXPECT_EQ(f.u32(0x7D68D8), 22u);
        const auto open_lobby = f.calls_to(0x454140);
        ASSERT_EQ(open_lobby.size(), 1u);
        EXPECT_EQ(open_lobby[0].args[0], m);
        EXPECT_EQ(open_lobby[0].args[1], 0u);
        EXPECT_TRUE(f.calls_to(kInputSlot).empty()) << "no input read while leaving";
    }
}

TEST_F(LanRaceOptionsTest, CancelFinishesWithTwoFromEitherState) {
    for (const bool ready : {false, true}) {
        open();
        // This extra call also performs the first refresh of the rows, which is why the expected
        // writes below include it only when ready is false.
        if (ready) control(0);
        f.put32(0x68A670, 0);
        auto step = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(1), 0u);
        // The exit code 2, the leaving byte and the closing token; the rows'
        // refresh on the first call; the values are not stored.
        test_support::GuestWrites left;
        if (!ready) rows_refreshed(left);
        left.u32(kScreen + kExit, 2).u8(kScreen + kLeaving, 1).u32(0x68A670, 7);
        EXPECT_TRUE(step.wrote(left)) << ready;
        step = test_support::GuestDiff::writable(f.memory);
        // Code 0 would confirm on a live screen, but the leaving byte is tested before any input
        // is used.
        EXPECT_EQ(control(0), 2u) << "the first call after the leave";
        EXPECT_EQ(control(12), 2u) << "and every later one";
        EXPECT_TRUE(step.wrote(test_support::GuestWrites())) << ready << ": a leaving screen writes nothing";
        EXPECT_TRUE(f.calls_to(0x48F950).empty());
        EXPECT_TRUE(f.calls_to(0x454140).empty());
    }
}

TEST_F(LanRaceOptionsTest, SuspendAndDelete) {
    open();
    f.calls.clear();
    const auto aside = test_support::GuestDiff::writable(f.memory);
    f.run(0x493170, kScreen, {});
    EXPECT_TRUE(aside.wrote(test_support::GuestWrites())) << "its callees are stand-ins";
    EXPECT_EQ(f.calls_to(0x48E440).at(0).ecx, kRows);
    EXPECT_EQ(f.calls_to(0x465250).at(0).ecx, kScreen + 0x4AC);
    EXPECT_EQ(f.calls_to(kSlot).at(0).ecx, kWindow) << "the window's own suspend";
    for (const std::uint32_t flags : {0u, 1u}) {
        f.calls.clear();
        // A wrong method table address is planted to show that delete puts the screen's own one
        // back before it tears the parts down.
        f.put32(kScreen, 0xDEAD);
        const auto r = f.run(0x493690, kScreen, {flags});
        EXPECT_EQ(r.eax, kScreen);
        // One argument, the flags word, is removed by the routine itself.
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(f.u32(kScreen), 0x5C1C48u);
        const auto labels = f.calls_to(0x58165D);
        ASSERT_EQ(labels.size(), 1u);
        // The labels are destroyed as one array: base, 140 bytes each, ten of them, and the
        // routine to run on each.
        EXPECT_EQ(std::vector<std::uint32_t>(labels[0].args, labels[0].args + 4),
                  (std::vector<std::uint32_t>{label(0), 140, 10, 0x49A650}));
        EXPECT_EQ(f.calls_to(0x48E490).at(0).ecx, kRows);
        // The memory is freed only when the flag is 1; with 0 the screen is torn down but its
        // storage stays with the caller.
        EXPECT_EQ(f.calls_to(0x5801A7).size(), flags) << flags;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
