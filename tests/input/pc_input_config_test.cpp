// The input configuration screen run over real title widgets and the
// emulated devices of a small synthetic game: every routine the screen
// forwards to the widgets is recorded, the menu actions come from the
// widgets' own input, and the pad from the devices' pad state.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "frontend/frontend_title_widgets.h"
#include "input/pc_input_config.h"
#include "install/embedded_exe_ranges.h"
#include "input/pc_input_devices.h"
#include "runtime/native_runtime_context.h"
#include "tests/frontend/widget_fixture.h"
#include "tests/support/guest_ranges.h"
#include "tests/support/pack_writers_frontend.h"
#include "tests/input/input_test_image.h"
#include "tests/support/synthetic_image.h"

namespace {

using namespace velora;
using namespace velora::platform;
using test_support::ImageStateScope;
using test_support::SyntheticImage;
using u32 = std::uint32_t;
using i32 = std::int32_t;

constexpr u32 kSlots = 0x8606D4, kActive = 0x7398D4, kTimer = 0x692C98, kProfiles = 0x7C211C;
constexpr u32 kCounter = 0xF6009AC, kList = 0xF601C6C, kLevel = 0xF601D54, kState = 0xF601D68,
              kShown = 0xF601D6C, kListened = 0xF601D70, kSaved = 0xF601D74, kField = 0xF601D78,
              kRangeAxis = 0xF601D7C, kValue = 0xF601D84, kFirstEnd = 0xF601D88, kSecondEnd = 0xF601D8C;
constexpr u32 kOwner = 0xF600000;

// Menu buttons of the widgets' input for each action.
constexpr u32 kConfirm = 0x4, kLeave = 0x8, kUp = 0x400, kLeft = 0x1000, kDown = 0x800, kRight = 0x2000;

// Texts: "T<i>" except the screen's own.
constexpr u32 kLongText = 1350, kHugeText = 1351, kUmlautKey = 1322;

std::vector<std::uint16_t> wide(const std::string& text) {
    std::vector<std::uint16_t> w;
    for (const char c : text) w.push_back(static_cast<std::uint8_t>(c));
    return w;
}

FrontendTextTable make_texts() {
    std::vector<std::string> t;
    for (int i = 0; i <= 1360; ++i) t.push_back("T" + std::to_string(i));
    t[661] = "CAPTION A";
    t[662] = "CAPTION B";
    t[1174] = "---";
    t[1175] = "NO DEVICE";
    for (int a = 0; a < 8; ++a) t[1176 + a] = "AX" + std::to_string(a);
    t[1184] = "Button %d";
    t[1185] = "Controls";
    for (int h = 1186; h <= 1202; ++h) t[h] = "H" + std::to_string(h);
    t[1189] = "Move %s";
    for (int r = 0; r < 17; ++r) t[1300 + r] = "ROW" + std::to_string(r);
    t[1320] = "Esc";
    t[1321] = "Num Enter";
    t[kUmlautKey] = "\xC4x";
    t[kLongText] = std::string(1019, 'A');
    t[kHugeText] = std::string(17 * 1024, 'B');
    std::vector<std::vector<std::uint16_t>> strings;
    for (const std::string& s : t) strings.push_back(wide(s));
    const std::vector<std::uint8_t> file = test_support::write_text_table(strings);
    FrontendTextTable table;
    std::string error;
    if (!table.parse(file.data(), file.size(), &error)) throw std::runtime_error(error);
    return table;
}

// The devices' method tables, key tables and constants (as in the devices'
// own tests), then the screen's layout block, formats and key tables.
void place_tables(SyntheticImage& image) {
    test_support::place_input_tables(image);
    // The scaled rows' factor at an exact one half.
    image.putf(0x628154, 0.5f);

    // The layout block at 0x692B00.
    image.put32(0x692B28, 13);
    image.put32(0x692B2C, 14);
    image.put32(0x692B30, 0);
    image.putf(0x692BEC, 300.5f);
    const u32 rect[4] = {100, 80, 400, 300};
    const u32 rect_at[4] = {0x12C, 0x130, 0x13C, 0x140};
    for (int i = 0; i < 4; ++i) image.put32(0x692B00 + rect_at[i], rect[i]);
    for (u32 r = 0; r < 17; ++r) image.put32(0x692C50 + 4 * r, 1300 + r);
    image.put32(0x692C94, 17);

    const auto text = [&](u32 address, const char* s) { image.put(address, s, static_cast<u32>(std::strlen(s) + 1)); };
    text(0x6255D5, "CONFIG");
    text(0x5CCBE0, "[%s]");
    text(0x626460, "%c");
    text(0x626468, "%s");
    // Key table: Escape by virtual key, scan code 0x9C (no virtual key) by
    // scan code, and a key whose name folds to glyph 209.
    const u32 keys[3][3] = {{1, 27, 1320}, {0x9C, 0, 1321}, {0x99, 0, kUmlautKey}};
    for (u32 e = 0; e < 3; ++e)
        for (u32 f = 0; f < 3; ++f) image.put32(0x5CC200 + 12 * e + 4 * f, keys[e][f]);
    // Glyph codes: 0xE9 is known (folded to 'e'); 0xC4 is not.
    image.put16(0x59DC08, 0xE9);
    image.put16(0x59DB08, 0xE9);
    image.put16(0x59DB0A, 'e');
}

struct Call {
    u32 routine;
    unsigned long offset;
    std::vector<u32> words;
    std::vector<std::string> strings;
};

class ConfigScreen;
ConfigScreen* g_screen = nullptr;

class ConfigScreen : public ::testing::Test {
public:
    void SetUp() override {
        pc_input_testing::reset();
        place_tables(image);
        std::string error;
        ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes),
                                                          &error))
            << error;
        real = pc_input_config_widgets();
        g_screen = this;
        pc_input_config_widgets().call = &record;
        widgets->configuration(context.get(), &native_pc_input_config_runner);
        widgets->effect(this, [](void* user, unsigned command) {
            static_cast<ConfigScreen*>(user)->sounds.push_back(command);
            return true;
        });
    }
    void TearDown() override {
        pc_input_config_widgets() = real;
        g_screen = nullptr;
        pc_input_testing::reset();
    }

    static bool record(FrontendTitleWidgets& w, u32 routine, unsigned long offset, const u32* words,
                       std::size_t count, const std::vector<std::string>& strings, u32& result) {
        g_screen->calls.push_back({routine, offset, std::vector<u32>(words, words + count), strings});
        return g_screen->real.call(w, routine, offset, words, count, strings, result);
    }

    // One screen routine through the widgets' configuration service.
    bool run(u32 routine, u32& eax) { return widgets->configure(routine, eax); }
    u32 run_ok(u32 routine) {
        u32 eax = 0;
        EXPECT_TRUE(run(routine, eax)) << native_pc_input_stats().text;
        return eax;
    }
    void init() {
        ASSERT_EQ(run_ok(0x4D7E00), 1u);
        calls.clear();
    }
    // One control tick with the menu buttons `buttons` held.
    void control(u32 buttons = 0) {
        input.buttons = buttons;
        run_ok(0x4D7FB0);
        input.buttons = 0;
    }
    // A press: the widgets report an action only when it changes.
    void press(u32 buttons) {
        control(buttons);
        control(0);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) control();
    }

    PcRaceMemory& m() { return native_pc_input_memory(*context); }
    // Owner fields, read from the widgets' block between calls.
    u32 owner32(u32 address) const {
        u32 v;
        std::memcpy(&v, state.data() + (address - kOwner), 4);
        return v;
    }
    i32 owner_i32(u32 address) const { return static_cast<i32>(owner32(address)); }
    void put_owner32(u32 address, u32 v) { std::memcpy(state.data() + (address - kOwner), &v, 4); }
    void select_row(u32 row) { put_owner32(kList, row); }

    u32 pad() { return m().u32(kSlots); }
    u32 keys() { return m().u32(kSlots + 4); }
    void set_pad(const PcDirectInputPad& p) {
        pad_state = p;
        native_pc_input_set_pad(*context, pad_state);
    }

    std::vector<const Call*> calls_of(u32 routine) const {
        std::vector<const Call*> out;
        for (const Call& c : calls)
            if (c.routine == routine) out.push_back(&c);
        return out;
    }
    // The help caption's text as the screen last set it.
    std::string help() const {
        std::string text = "(none)";
        for (const Call& c : calls)
            if (c.routine == 0x48EE80 && c.offset == 0xE90) text = c.strings.at(1);
        return text;
    }

    ImageStateScope scope;
    SyntheticImage image;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    std::vector<std::uint8_t> state = std::vector<std::uint8_t>(title_state::kSize, 0);
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    FrontendSprites sprites;
    FrontendFontPack fonts = widget_fixture::font_pack();
    FrontendTextTable texts = make_texts();
    FrontendInputSnapshot input;
    unsigned input_word = 12;
    std::unique_ptr<FrontendTitleWidgets> widgets = std::make_unique<FrontendTitleWidgets>(
        state.data(), state.size(), driving::Bytes(owner.data(), owner.size()), sprites, fonts, texts, input,
        input_word);
    PcInputConfigWidgets real;
    std::vector<Call> calls;
    std::vector<unsigned> sounds;
    PcDirectInputPad pad_state;
};

TEST_F(ConfigScreen, InitOpensTheWindowCaptionsAndRowList) {
    u32 eax = 0;
    ASSERT_TRUE(run(0x4D7E00, eax)) << native_pc_input_stats().text;
    EXPECT_EQ(eax, 1u);
    EXPECT_EQ(owner_i32(kShown), 0);
    EXPECT_EQ(owner_i32(kSaved), 0);
    EXPECT_EQ(owner_i32(kListened), -1);
    EXPECT_EQ(owner32(kRangeAxis), 7u);
    EXPECT_EQ(owner32(kState), 0u);
    EXPECT_EQ(owner32(kCounter), 1u);

    const auto window = calls_of(0x48D0C0);
    ASSERT_EQ(window.size(), 1u);
    EXPECT_EQ(window[0]->offset, 0x9BCu);
    EXPECT_EQ(window[0]->strings, (std::vector<std::string>{"CONFIG", "Controls"}));
    EXPECT_EQ(window[0]->words[2], 0xF600003u);
    EXPECT_EQ(window[0]->words[3], std::bit_cast<u32>(100.0f));
    EXPECT_EQ(window[0]->words[6], std::bit_cast<u32>(300.0f));
    EXPECT_EQ(window[0]->words[7], 13u);

    const auto captions = calls_of(0x48EE80);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0]->offset, 0x17A8u);
    EXPECT_EQ(captions[0]->strings.at(1), "CAPTION A");
    EXPECT_EQ(captions[1]->offset, 0x131Cu);
    EXPECT_EQ(captions[1]->strings.at(1), "CAPTION B");

    const auto list = calls_of(0x4ECFB0);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->offset, 0x1C6Cu);
    const auto rows = calls_of(0x4ED160);
    ASSERT_EQ(rows.size(), 17u);
    for (u32 r = 0; r < 17; ++r) EXPECT_EQ(rows[r]->strings.at(0), "ROW" + std::to_string(r));

    // The pad is shown: its axis rows and row 13 are enabled, the keyboard's
    // rows 7 and 8 disabled.
    std::vector<u32> enabled, disabled;
    for (const auto* c : calls_of(0x4ED390)) enabled.push_back(c->words[0]);
    for (const auto* c : calls_of(0x4ED360)) disabled.push_back(c->words[0]);
    EXPECT_EQ(enabled, (std::vector<u32>{1, 2, 3, 4, 5, 6, 13}));
    EXPECT_EQ(disabled, (std::vector<u32>{7, 8}));
}

TEST_F(ConfigScreen, DisplayShowsTheDeviceAxesAndButtons) {
    init();
    ASSERT_EQ(run_ok(0x4D6A60), 0u);
    std::vector<std::string> values;
    for (const auto* c : calls_of(0x42CE70)) {
        values.push_back(c->strings.at(1));
        // Column: 0.8 of half of (the window's width 400 - 37), truncated.
        EXPECT_EQ(static_cast<i32>(c->words[0]), 145);
        EXPECT_EQ(c->words[1], 0x626468u);
    }
    // Row 0 shows the active device in the game's format; rows 1..6 the
    // axes of source words 0, 1, 2, 3, 5, 4; rows 9..15 the pad buttons of
    // logical buttons 7, 6, 0, 1, 12, 2, 3 (identity sources, numbered from
    // 1); rows 7 and 8 are the keyboard's, row 16 has none.
    EXPECT_EQ(values, (std::vector<std::string>{"[Nintendo Switch Controller]", "---", "---", "AX2", "AX0", "AX1",
                                                "AX4", "Button 8", "Button 7", "Button 1", "Button 2", "Button 13",
                                                "Button 3", "Button 4"}));
    // Lines advance only with a value: the last text is on line 13.
    const auto positions = calls_of(0x42CC00);
    ASSERT_EQ(positions.size(), 17u);
    EXPECT_EQ(positions[0]->words[0], 300u);
    EXPECT_EQ(positions[0]->words[1], 80u + 82u);  // the window's y is the list origin
    EXPECT_EQ(positions[16]->words[1], 80u + 82u + 17 * 14);
    // Only the right arrow: device 0 of two.
    const auto arrows = calls_of(0x42D280);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0]->words[1], 0x3004Au);
    EXPECT_EQ(arrows[0]->words[5], 1u);
}

TEST_F(ConfigScreen, WithoutAShownDeviceEveryRowSaysSo) {
    init();
    put_owner32(kShown, 0xFFFFFFFFu);
    ASSERT_EQ(run_ok(0x4D6A60), 0u);
    std::vector<std::string> values;
    for (const auto* c : calls_of(0x42CE70)) values.push_back(c->strings.at(1));
    std::vector<std::string> expected(17, "---");
    expected[0] = "NO DEVICE";
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(calls_of(0x42D280).empty());
}

TEST_F(ConfigScreen, InitWithoutAnActiveDeviceShowsTheLastOne) {
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u);
    m().put32(kActive, 0xFFFFFFFFu);
    ASSERT_EQ(run_ok(0x4D7E00), 1u);
    EXPECT_EQ(owner_i32(kShown), 1);
    EXPECT_EQ(owner_i32(kSaved), -1);
    // The keyboard's rows.
    std::vector<u32> enabled;
    for (const auto* c : calls_of(0x4ED390)) enabled.push_back(c->words[0]);
    EXPECT_EQ(enabled, (std::vector<u32>{7, 8}));
    calls.clear();
    ASSERT_EQ(run_ok(0x4D6A60), 0u);
    const auto values = calls_of(0x42CE70);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values[0]->strings.at(1), "Keyboard");  // not the active one: no brackets
}

TEST_F(ConfigScreen, ValueColumnIsTheX87TruncationOfTheWidth) {
    struct Case {
        std::int16_t width;
        i32 column;
    } cases[] = {{37, 0}, {38, 0}, {36, 0}, {0, -14}, {640, 241}, {32767, 13092}, {-32768, -13122}};
    for (const Case& c : cases) {
        std::memcpy(state.data() + 0x9F2, &c.width, 2);
        calls.clear();
        ASSERT_EQ(run_ok(0x4D6A60), 0u);
        const auto texts = calls_of(0x42CE70);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(static_cast<i32>(texts[0]->words[0]), c.column) << c.width;
    }
}

TEST_F(ConfigScreen, LeftAndRightStopAtTheEndsOfRowZero) {
    init();
    press(kLeft);
    EXPECT_EQ(owner_i32(kShown), 0);
    EXPECT_TRUE(calls_of(0x4249F0).empty());

    press(kRight);
    EXPECT_EQ(owner_i32(kShown), 1);
    ASSERT_EQ(calls_of(0x4249F0).size(), 1u);
    EXPECT_EQ(calls_of(0x4249F0)[0]->words[0], 1u);
    // The keyboard shown: its rows 7 and 8 enabled, the pad's disabled.
    std::vector<u32> enabled;
    for (const auto* c : calls_of(0x4ED390)) enabled.push_back(c->words[0]);
    EXPECT_EQ(enabled, (std::vector<u32>{7, 8}));

    calls.clear();
    press(kRight);
    EXPECT_EQ(owner_i32(kShown), 1);
    EXPECT_TRUE(calls_of(0x4249F0).empty());
    EXPECT_TRUE(calls_of(0x4ED390).empty());

    // Left and right act on row 0 only.
    press(kLeft);
    EXPECT_EQ(owner_i32(kShown), 0);
    select_row(9);
    press(kRight);
    EXPECT_EQ(owner_i32(kShown), 0);
}

TEST_F(ConfigScreen, KeyboardListeningTimesOutAndLeavesTheRowUnassigned) {
    init();
    press(kRight);  // the keyboard
    select_row(7);  // button slot 4: logical button 10
    press(kConfirm);
    ASSERT_EQ(owner32(kState), 1u);
    EXPECT_EQ(owner_i32(kListened), 1);
    EXPECT_EQ(m().i32(kActive), -1);
    EXPECT_EQ(m().i32(kTimer), 601);  // the release tick counted down once
    EXPECT_EQ(help(), "H1190");

    // The key array always reads released: only the timer ends it.
    ticks(600);
    EXPECT_EQ(owner32(kState), 1u);
    // Of the keyboard's race table, logical button 10 only.
    const test_support::GuestDiff race_keys(m(), {{{keys() + 0x3D0, 64}}});
    ticks(1);
    EXPECT_EQ(owner32(kState), 0u);
    EXPECT_TRUE(race_keys.wrote(test_support::GuestWrites().u32(keys() + 0x3D0 + 4 * 10, 0xFFFFFFFFu)));
    EXPECT_EQ(m().i32(kTimer), 60);
    EXPECT_EQ(owner_i32(kListened), -1);
    EXPECT_EQ(m().i32(kActive), 0);  // back to the saved index
    EXPECT_EQ(help(), "H1187");
}

TEST_F(ConfigScreen, PadButtonTakesTheRowAndSwapsWithItsOldRow) {
    init();
    select_row(11);  // button slot 2: logical button 0
    press(kConfirm);
    ASSERT_EQ(owner32(kState), 1u);
    ticks(70);  // sampling starts at 541
    PcDirectInputPad p;
    p.buttons[5] = 0x80;
    set_pad(p);
    // Of the sixteen button sources, the two of the swap only.
    const test_support::GuestDiff sources(m(), {{{pad() + 0x70, 64}}});
    ticks(2);  // sampled, then found pressed
    EXPECT_EQ(owner32(kState), 0u);
    // Logical 0 takes source 5; logical 5, which held source 5, takes the
    // old source 0.
    EXPECT_TRUE(sources.wrote(test_support::GuestWrites().u32(pad() + 0x70 + 4 * 0, 5).u32(pad() + 0x70 + 4 * 5, 0)));
    EXPECT_EQ(m().i32(kTimer), 60);
    EXPECT_EQ(m().i32(kActive), 0);
    // For 60 ticks no action is read.
    set_pad(PcDirectInputPad{});
    input.buttons = kDown;
    for (int i = 0; i < 60; ++i) run_ok(0x4D7FB0);
    EXPECT_EQ(owner_i32(kList), 11);
    // The last button row listens as well.
    select_row(15);
    press(kConfirm);
    EXPECT_EQ(owner32(kState), 1u);
}

TEST_F(ConfigScreen, AFailedDeviceCreationFailsTheRoutine) {
    EmbeddedExeRange saved[EmbeddedExeRangeCount];
    std::memcpy(saved, EmbeddedExeRanges, sizeof saved);
    for (EmbeddedExeRange& r : EmbeddedExeRanges) r.bytes = nullptr;
    u32 eax = 7;
    const bool ok = run(0x4D7FB0, eax);
    std::memcpy(EmbeddedExeRanges, saved, sizeof saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(eax, 0u);
    EXPECT_EQ(native_pc_input_stats().text, "input 403DE0: 738B48 joystick map not in the EXE ranges");
}

// Listening on an axis row until the timer runs out, with the pad's axes
// moved once sampling has started.
class AxisListening : public ConfigScreen {
public:
    void listen_axis_row(u32 row, const PcDirectInputPad& moved) {
        init();
        select_row(row);
        press(kConfirm);
        ASSERT_EQ(owner32(kState), 1u);
        ticks(70);
        set_pad(moved);
        ticks(601 - 70);
    }
};

struct Movement {
    i32 y, rx, ry;
    u32 axis;
};

class AxisThreshold : public AxisListening, public ::testing::WithParamInterface<Movement> {};

TEST_P(AxisThreshold, MostMovedAxisOfAtLeast12288WinsTheHigherIndexOnATie) {
    const Movement& c = GetParam();
    PcDirectInputPad p;
    p.y = c.y;
    p.rx = c.rx;
    p.ry = c.ry;
    listen_axis_row(2, p);  // field 1
    EXPECT_EQ(owner32(kRangeAxis), c.axis);
    EXPECT_EQ(owner32(kState), 2u);
    EXPECT_EQ(m().u32(pad() + 0x54 + 4), c.axis <= 7 ? c.axis : 8u);
}

INSTANTIATE_TEST_SUITE_P(Movements, AxisThreshold,
                         ::testing::Values(Movement{12288, 0, 0, 1}, Movement{12287, 0, 0, 8},
                                           Movement{12288, 12288, 0, 3}, Movement{-20000, 12288, 0, 1},
                                           Movement{12288, 12288, -12288, 4}));

// Movement is |current - baseline| in the game's 32-bit words: from the
// lowest to the highest value the difference wraps to -1 and its magnitude
// is 1, and |0x80000000| stays negative; neither counts as moved.
TEST_F(AxisListening, MovementWrapsAsTheGamesWords) {
    init();
    select_row(2);
    PcDirectInputPad p;
    p.y = INT32_MIN;
    p.rx = 0;
    set_pad(p);
    press(kConfirm);
    ticks(70);  // the baseline is taken at 541
    p.y = INT32_MAX;
    p.rx = INT32_MIN;
    set_pad(p);
    ticks(601 - 70 - 1);
    ASSERT_EQ(owner32(kState), 1u);
    EXPECT_EQ(m().i32(pad() + 0x274 + 4 * 1), 1);
    EXPECT_EQ(m().i32(pad() + 0x274 + 4 * 3), 0);
    ticks(1);
    ASSERT_EQ(owner32(kState), 2u);
    EXPECT_EQ(owner32(kRangeAxis), 8u);
    EXPECT_EQ(m().u32(pad() + 0x54 + 4), 8u);
}

TEST_F(AxisListening, CaptureRunsThroughStatesOneTwoAndThree) {
    PcDirectInputPad p;
    p.x = 20000;
    listen_axis_row(1, p);  // field 0: pedal word 0
    ASSERT_EQ(owner32(kState), 2u);
    EXPECT_EQ(owner32(kRangeAxis), 0u);
    // Axis 0 moves to word 0; word 3, which held it, takes word 0's 8.
    EXPECT_EQ(m().u32(pad() + 0x54), 0u);
    EXPECT_EQ(m().u32(pad() + 0x54 + 12), 8u);
    const auto slider = calls_of(0x446340);
    ASSERT_EQ(slider.size(), 1u);
    EXPECT_EQ(slider[0]->offset, 0x1CA8u);
    EXPECT_EQ(slider[0]->words[0], 0x5CC048u);
    EXPECT_EQ(slider[0]->words[2], 10u);
    EXPECT_EQ(m().i32(kTimer), 602);
    EXPECT_EQ(help(), "H1191");

    // First end: sampled from 541 on, taken by a pad button.
    p.x = -30000;
    set_pad(p);
    ticks(60);
    EXPECT_EQ(m().i32(kTimer), 542);
    EXPECT_EQ(owner32(kValue), 0u);  // not sampled yet
    ticks(1);
    EXPECT_EQ(m().i32(kTimer), 541);
    EXPECT_EQ(owner_i32(kValue), -30000);  // sampled at 541 itself
    ticks(1);
    EXPECT_EQ(owner_i32(kValue), -30000);
    calls.clear();
    run_ok(0x4D6A60);  // the slider in place of row 1's value
    EXPECT_EQ(owner32(kLevel), static_cast<u32>((-30000 + 0x7FFF) / 6553));
    EXPECT_EQ(calls_of(0x4469C0).size(), 1u);
    p.buttons[2] = 0x80;
    set_pad(p);
    ticks(2);
    EXPECT_EQ(owner32(kState), 3u);
    EXPECT_EQ(owner_i32(kFirstEnd), -30000);
    EXPECT_EQ(help(), "H1192");

    // Second end.
    p.buttons[2] = 0;
    p.x = 25000;
    set_pad(p);
    ticks(62);
    p.buttons[2] = 0x80;
    set_pad(p);
    calls.clear();
    ticks(1);  // sampled and found pressed in one tick
    EXPECT_EQ(owner32(kState), 0u);
    EXPECT_EQ(owner_i32(kSecondEnd), 25000);
    EXPECT_EQ(m().i32(pad() + 0x170), -30000);
    EXPECT_EQ(m().i32(pad() + 0x174), 25000);
    EXPECT_EQ(owner_i32(kListened), -1);
    EXPECT_EQ(owner32(kValue), 0u);
    EXPECT_EQ(m().i32(kTimer), 60);
    EXPECT_EQ(calls_of(0x465250).size(), 1u);
    EXPECT_EQ(calls_of(0x465250)[0]->offset, 0x1CACu);
}

struct Capture {
    i32 first, second, value;
    u32 axis;
};

class CapturedRange : public AxisListening, public ::testing::WithParamInterface<Capture> {};

// Row 4 assigns word 3, game axis 0, which reads axis 0 through its range:
// (v - min) / (max - min) x 65536 - 32768 in single precision, truncated.
TEST_P(CapturedRange, ReachesTheDevicesScaledAxisAsTheGameComputesIt) {
    const Capture& c = GetParam();
    PcDirectInputPad p;
    p.x = 20000;
    listen_axis_row(4, p);
    ASSERT_EQ(owner32(kState), 2u);
    for (const i32 end : {c.first, c.second}) {
        p.x = end;
        p.buttons[2] = 0;
        set_pad(p);
        ticks(62);
        p.buttons[2] = 0x80;
        set_pad(p);
        ticks(2);
    }
    ASSERT_EQ(owner32(kState), 0u);
    EXPECT_EQ(m().i32(pad() + 0x170), c.first);
    EXPECT_EQ(m().i32(pad() + 0x174), c.second);
    p = PcDirectInputPad{};
    p.x = c.value;
    native_pc_input_set_pad(*context, p);
    PcInputDevice out{};
    ASSERT_EQ(native_pc_input_update_406fa0(*context, out), 1u) << native_pc_input_stats().text;
    EXPECT_EQ(m().u32(pad() + 0x1B0), c.axis);
}

INSTANTIATE_TEST_SUITE_P(Ranges, CapturedRange,
                         ::testing::Values(Capture{5000, 5000, 5000, 0x80000000u},  // 0 / 0
                                           Capture{5000, 5000, 7000, 0x80000000u},  // an infinite quotient
                                           Capture{1000, -1000, 500, static_cast<u32>(-16384)},  // min above max
                                           Capture{-32768, 32767, 32767, 32768u}));

TEST_F(ConfigScreen, SliderLevelWrapsAsTheGamesWordForExtremeValues) {
    init();
    struct Case {
        i32 value;
        i32 level;
    } cases[] = {{-32768, 0}, {-32767, 0}, {32767, 10}, {0, 5}, {0x7FFFFFFF, -327705}, {INT32_MIN, -327705}};
    put_owner32(kState, 2);
    put_owner32(kListened, 0);
    select_row(1);
    for (const Case& c : cases) {
        put_owner32(kValue, static_cast<u32>(c.value));
        u32 eax = 0;
        run(0x4D6A60, eax);  // the slider may refuse a level outside its table
        EXPECT_EQ(owner_i32(kLevel), c.level) << c.value;
    }
    // The level is the slider's in both capturing states, and no other
    // state touches it.
    for (const auto& [state, level] : {std::pair<u32, i32>{3, 10}, {2, 10}, {1, 0x5A5A5A5A}, {4, 0x5A5A5A5A}}) {
        put_owner32(kState, state);
        put_owner32(kValue, 32767);
        put_owner32(kLevel, 0x5A5A5A5A);
        u32 eax = 0;
        run(0x4D6A60, eax);
        EXPECT_EQ(owner_i32(kLevel), level) << state;
    }
}

TEST_F(ConfigScreen, BackspaceClearsTheRowsAssignment) {
    init();
    m().put8(keys() + 0x1D0 + 14, 0x80);
    select_row(2);  // axis word 1
    m().put32(pad() + 0x54 + 4, 3);
    control();
    EXPECT_EQ(m().u32(pad() + 0x54 + 4), 8u);
    select_row(9);  // button slot 0: logical button 7
    control();
    EXPECT_EQ(m().u32(pad() + 0x70 + 4 * 7), 0xFFFFFFFFu);
    select_row(0);
    control(kRight);  // swallowed: Backspace ends the tick
    EXPECT_EQ(owner_i32(kShown), 0);
    // Without the key the row keeps its source.
    m().put8(keys() + 0x1D0 + 14, 0);
    select_row(10);
    control();
    EXPECT_EQ(m().u32(pad() + 0x70 + 4 * 6), 6u);
}

// Backspace on each end of the axis rows (1 to 6) and the button rows (7 to
// 15) clears that row's word alone; on row 0 and the defaults row (16) it
// clears nothing.
TEST_F(ConfigScreen, BackspaceAtEachEndOfTheRowRangesClearsOnlyThatRowsWord) {
    init();
    struct Row {
        u32 row;
        i32 axis;    // the axis word set to 8, or -1
        i32 button;  // the button word cleared, or -1
    };
    const Row rows[] = {{0, -1, -1}, {1, 0, -1}, {6, 4, -1}, {7, -1, 10}, {15, -1, 3}, {16, -1, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.row);
        for (u32 w = 0; w < 7; ++w) m().put32(pad() + 0x54 + 4 * w, 0x10 + w);
        for (u32 k = 0; k < 16; ++k) m().put32(pad() + 0x70 + 4 * k, 0x20 + k);
        std::vector<std::uint8_t> expected(m().at(pad(), 712, false), m().at(pad(), 712, false) + 712);
        const auto put = [&](u32 offset, u32 v) { std::memcpy(expected.data() + offset, &v, 4); };
        if (row.axis >= 0) put(0x54 + 4 * static_cast<u32>(row.axis), 8);
        if (row.button >= 0) put(0x70 + 4 * static_cast<u32>(row.button), 0xFFFFFFFFu);
        m().put8(keys() + 0x1D0 + 14, 0x80);
        select_row(row.row);
        control();
        m().put8(keys() + 0x1D0 + 14, 0);
        // The whole pad device: that word changed and nothing else.
        EXPECT_EQ(std::vector<std::uint8_t>(m().at(pad(), 712, false), m().at(pad(), 712, false) + 712), expected);
    }
    // A keyboard never created reads no Backspace: the row keeps its word.
    m().put8(keys() + 4, 0);
    m().put8(keys() + 0x1D0 + 14, 0x80);
    m().put32(pad() + 0x54, 0x10);
    select_row(1);
    control();
    EXPECT_EQ(m().u32(pad() + 0x54), 0x10u);
}

TEST_F(ConfigScreen, DefaultsRowRestoresTheShownDevice) {
    init();
    for (u32 k = 0; k < 16; ++k) m().put32(pad() + 0x70 + 4 * k, 31 - k);
    for (u32 w = 0; w < 7; ++w) m().put32(pad() + 0x54 + 4 * w, 7);
    select_row(16);
    // Of the shown device (the pad), its button and axis words only; the
    // keyboard beside it keeps its own.
    const test_support::GuestDiff pad_words(m(), {{{pad(), 712}, {keys(), 0x410}}});
    press(kConfirm);
    test_support::GuestWrites w;
    for (u32 k = 0; k < 16; ++k) w.u32(pad() + 0x70 + 4 * k, k);
    const u32 axes[7] = {8, 8, 2, 0, 4, 1, 3};
    for (u32 a = 0; a < 7; ++a) w.u32(pad() + 0x54 + 4 * a, axes[a]);
    EXPECT_TRUE(pad_words.wrote(w));

    // The keyboard: its race table from the game's table, and nothing of
    // the pad.
    select_row(0);
    press(kRight);
    for (u32 k = 0; k < 16; ++k) m().put32(keys() + 0x3D0 + 4 * k, 0);
    select_row(16);
    const test_support::GuestDiff key_words(m(), {{{pad(), 712}, {keys(), 0x410}}});
    press(kConfirm);
    test_support::GuestWrites k_w;
    for (u32 k = 0; k < 16; ++k) k_w.u32(keys() + 0x3D0 + 4 * k, 0x30 + k);
    EXPECT_TRUE(key_words.wrote(k_w));
}

TEST_F(ConfigScreen, RowZeroConfirmMakesThePadActiveButNeverTheKeyboard) {
    init();
    m().put32(kActive, 0xFFFFFFFFu);
    press(kConfirm);
    EXPECT_EQ(m().i32(kActive), 0);
    press(kRight);
    press(kConfirm);
    EXPECT_EQ(m().i32(kActive), 0);
}

TEST_F(ConfigScreen, LeavingSavesEveryDeviceIntoItsProfile) {
    init();
    context->frontend.g_7c23e0[0x7C27D4 - 0x7C23E0] = 0x40;
    m().put32(pad() + 0x70, 9);
    m().put32(pad() + 0x170, static_cast<u32>(-100));
    press(kLeave);
    EXPECT_EQ(owner32(kCounter), 2u);
    EXPECT_EQ(owner32(0xF6009B4), 6u);
    EXPECT_EQ(owner32(0xF6009B0), 1u);
    EXPECT_EQ(m().u8(0x7C27D4), 0x42);
    for (u32 i = 0; i < 2; ++i) {
        const u32 p = kProfiles + 176 * i;
        const u32 d = m().u32(kSlots + 4 * i);
        EXPECT_EQ(m().u8(p), 1);
        EXPECT_EQ(std::memcmp(m().at(p + 4, 16, false), m().at(d + 0x3C, 16, false), 16), 0);
        for (u32 w = 0; w < 7; ++w) EXPECT_EQ(m().u32(p + 20 + 4 * w), m().u32(d + 0x54 + 4 * w));
        const u32 table = i == 0 ? 0x70 : 0x3D0;
        for (u32 k = 0; k < 16; ++k) EXPECT_EQ(m().u32(p + 48 + 4 * k), m().u32(d + table + 4 * k));
        for (u32 k = 0; k < 16; ++k) EXPECT_EQ(m().u32(p + 112 + 4 * k), m().u32(d + 0x170 + 4 * k));
    }
    EXPECT_EQ(m().u32(kProfiles + 48), 9u);
    EXPECT_EQ(m().u8(kProfiles + 2 * 176), 0);
    EXPECT_EQ(m().u32(kProfiles + 112), static_cast<u32>(-100));

    // The saved profiles are what the devices apply at start-up.
    m().put32(pad() + 0x70, 0);
    ASSERT_EQ(native_pc_input_profile_4040f0(*context), 1u);
    EXPECT_EQ(m().u32(pad() + 0x70), 9u);
}

TEST_F(ConfigScreen, LeaveRoutineEndsListeningAndClosesTheWindow) {
    init();
    press(kRight);
    select_row(7);
    press(kConfirm);
    ASSERT_EQ(owner_i32(kListened), 1);
    select_row(0);
    press(kLeft);  // ignored while listening
    u32 eax = 7;
    ASSERT_TRUE(run(0x4D6E50, eax)) << native_pc_input_stats().text;
    EXPECT_EQ(eax, 0u);
    EXPECT_EQ(owner_i32(kShown), 1);
    EXPECT_EQ(owner_i32(kListened), -1);
    EXPECT_EQ(m().i32(kActive), 0);
    EXPECT_EQ(state[0x9B8], 1);
    ASSERT_EQ(calls_of(0x4EDA60).size(), 1u);
    ASSERT_EQ(calls_of(0x48CA30).size(), 1u);
    EXPECT_EQ(calls_of(0x48CA30)[0]->offset, 0x9BCu);
}

TEST_F(ConfigScreen, HelpFollowsTheRowInBrowsing) {
    init();
    struct Case {
        u32 from, buttons, row;
        const char* help;
    } cases[] = {{1, kUp, 0, "Controls"}, {2, kUp, 1, "H1186"}, {10, kUp, 9, "H1187"}, {15, kDown, 16, "H1188"}};
    for (const Case& c : cases) {
        calls.clear();
        select_row(c.from);
        press(c.buttons);
        EXPECT_EQ(owner_i32(kList), static_cast<i32>(c.row));
        EXPECT_EQ(help(), c.help) << c.row;
    }
}

// Up and down move the list, and right on row 0 turns the device, only
// while browsing (state 0); while a range is captured (states 2 and 3)
// both stay where they are.
TEST_F(ConfigScreen, UpDownAndRightActOnlyWhileBrowsing) {
    init();
    struct Row {
        u32 state, buttons, row;
    };
    for (const Row& r : {Row{0, kUp, 3}, Row{0, kDown, 5}, Row{2, kUp, 4}, Row{3, kDown, 4}}) {
        SCOPED_TRACE(r.state);
        calls.clear();
        select_row(4);
        put_owner32(kListened, r.state == 0 ? 0xFFFFFFFFu : 0);
        put_owner32(kState, r.state);
        m().put32(kTimer, 0);
        control(r.buttons);
        EXPECT_EQ(owner_i32(kList), static_cast<i32>(r.row)) << r.buttons;
        EXPECT_EQ(calls_of(0x4ED250).size() + calls_of(0x4ED2A0).size(), r.state == 0 ? 1u : 0u);
        control(0);
    }
    // Right on row 0 turns to the next device only while browsing too.
    for (const auto& [state, shown] : {std::pair<u32, i32>{2, 0}, {3, 0}, {0, 1}}) {
        SCOPED_TRACE(state);
        calls.clear();
        select_row(0);
        put_owner32(kShown, 0);
        put_owner32(kListened, state == 0 ? 0xFFFFFFFFu : 0);
        put_owner32(kState, state);
        m().put32(kTimer, 0);
        control(kRight);
        EXPECT_EQ(owner_i32(kShown), shown);
        EXPECT_EQ(calls_of(0x4249F0).size(), state == 0 ? 1u : 0u);
        control(0);
    }
}

// Confirm on a list without a selection (row -1) starts nothing; on the
// first listening row it starts listening.
TEST_F(ConfigScreen, ConfirmWithoutASelectedRowStartsNothing) {
    init();
    for (const auto& [row, state] : {std::pair<u32, u32>{0xFFFFFFFFu, 0}, {1, 1}}) {
        SCOPED_TRACE(static_cast<i32>(row));
        put_owner32(kState, 0);
        put_owner32(kListened, 0xFFFFFFFFu);
        select_row(row);
        m().put32(kTimer, 0);
        press(kConfirm);
        EXPECT_EQ(owner32(kState), state);
        EXPECT_EQ(owner_i32(kList), static_cast<i32>(row));
    }
}

// A pad button pressed while a range is captured restarts the listening
// as a confirm would, unless the tick read an action of its own.
TEST_F(ConfigScreen, APadButtonDuringCaptureRestartsListeningOnlyWithoutAnAction) {
    init();
    for (const auto& [buttons, timer] : {std::pair<u32, i32>{0, 602}, {kUp, 0}}) {
        SCOPED_TRACE(buttons);
        set_pad(PcDirectInputPad{});
        select_row(3);
        put_owner32(kState, 2);
        put_owner32(kListened, 0);
        m().put32(kTimer, 0);
        control();
        PcDirectInputPad p;
        p.buttons[5] = 0x80;
        set_pad(p);
        m().put32(kTimer, 0);
        control(buttons);
        EXPECT_EQ(m().i32(kTimer), timer);
        control(0);
    }
}

TEST_F(ConfigScreen, HelpWhileCapturingFollowsTheField) {
    init();
    struct Case {
        u32 state, field;
        const char* help;
    } cases[] = {
        {2, 0, "H1191"}, {3, 0, "H1192"}, {2, 1, "H1193"}, {3, 1, "H1194"}, {2, 2, "H1196"},
        {3, 2, "H1195"}, {2, 3, "H1197"}, {3, 3, "H1198"}, {2, 4, "H1201"}, {3, 4, "H1202"},
        {2, 5, "H1200"}, {3, 5, "H1199"}, {2, 6, "H1191"}, {3, 9, "H1191"},
    };
    select_row(3);
    put_owner32(kListened, 0);
    for (const Case& c : cases) {
        calls.clear();
        put_owner32(kState, c.state);
        put_owner32(kField, c.field);
        m().put32(kTimer, 600);  // no action read; the capturing step runs
        control();
        EXPECT_EQ(help(), c.help) << c.state << " " << c.field;
    }
    // Above row 16 (a list without selection) and on the button rows.
    for (const auto& [row, help_text] :
         {std::pair<i32, const char*>{-1, "Controls"}, {12, "H1187"}, {0, "Controls"}, {7, "H1187"}, {15, "H1187"},
          {16, "H1188"}, {17, "Controls"}, {0x7FFFFFFF, "Controls"}}) {
        calls.clear();
        put_owner32(kList, static_cast<u32>(row));
        m().put32(kTimer, 600);
        control();
        EXPECT_EQ(help(), help_text) << row;
    }
}

TEST_F(ConfigScreen, HelpWhileListeningNamesTheMostMovedAxis) {
    init();
    select_row(3);
    press(kConfirm);
    EXPECT_EQ(help(), "Move ---");  // no axis moved yet
    ticks(70);
    PcDirectInputPad p;
    p.ry = -15000;
    set_pad(p);
    ticks(1);
    EXPECT_EQ(help(), "Move AX4");
}

TEST_F(ConfigScreen, KeyboardKeyWhoseNameFoldsToGlyph209IsNotAssigned) {
    init();
    press(kRight);
    select_row(9);  // slot 0: logical button 7
    press(kConfirm);
    const u32 before = m().u32(keys() + 0x3D0 + 4 * 7);
    // A key goes down between the screen's own polls.
    m().put8(keys() + 0x1D0 + 0x99, 0x80);
    control();
    EXPECT_EQ(owner32(kState), 0u);
    EXPECT_EQ(m().u32(keys() + 0x3D0 + 4 * 7), before);

    m().put32(kTimer, 0);
    select_row(9);
    press(kConfirm);
    m().put8(keys() + 0x1D0 + 0x1E, 0x80);  // 'A'
    control();
    EXPECT_EQ(m().u32(keys() + 0x3D0 + 4 * 7), 0x1Eu);
}

TEST_F(ConfigScreen, KeyboardSourceNames) {
    init();
    press(kRight);
    struct Case {
        u32 code;
        const char* name;
    } cases[] = {{1, "Esc"}, {0x1E, "a"}, {0x0B, "0"}, {0x39, " "}, {0x9C, "Num Enter"}, {0x3B, ""}};
    for (const Case& c : cases) {
        m().put32(keys() + 0x3D0 + 4 * 7, c.code);  // row 9
        calls.clear();
        ASSERT_EQ(run_ok(0x4D6A60), 0u);
        const auto values = calls_of(0x42CE70);
        // Row 0, rows 7 and 8, then row 9.
        ASSERT_GE(values.size(), 4u);
        EXPECT_EQ(values[3]->strings.at(1), c.name) << c.code;
    }
}

TEST(ConfigScanToVk, DirectInputScanCodesToVirtualKeys) {
    struct Case {
        u32 scan, vk;
    } cases[] = {{1, 27},    {2, '1'},   {10, '9'},   {11, '0'},   {14, 8},     {15, 9},    {16, 'Q'},
                 {25, 'P'},  {28, 13},   {29, 162},   {30, 'A'},   {38, 'L'},   {42, 160},  {44, 'Z'},
                 {50, 'M'},  {54, 161},  {56, 164},   {57, 32},    {157, 163},  {184, 165}, {199, 36},
                 {200, 38},  {201, 33},  {203, 37},   {205, 39},   {207, 35},   {208, 40},  {209, 34},
                 {210, 45},  {211, 46},  {0, 0},      {12, 0},     {26, 0},     {39, 0},    {43, 0},
                 {51, 0},    {255, 0},   {0x100 + 1, 0}, {0xFFFFFFFF, 0}};
    for (const Case& c : cases) EXPECT_EQ(pc_input_config_testing::scan_to_vk(c.scan), c.vk) << c.scan;
}

TEST_F(ConfigScreen, ArenaWrapsAt16KiBAndAHugeTextFailsUnmapped) {
    std::vector<u32> at;
    for (int i = 0; i < 17; ++i) {
        u32 address = 0;
        ASSERT_TRUE(pc_input_config_testing::hook(*context, *widgets, 0x465EB0, 0, {kLongText}, address))
            << native_pc_input_stats().text;
        at.push_back(address);
    }
    // 1,019 characters and the zero take 1,020 bytes; the 17th would pass
    // 16 KiB and goes to the start.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(at[i], 0xF490000u + 1020u * static_cast<u32>(i));
    EXPECT_EQ(at[16], 0xF490000u);
    EXPECT_EQ(m().u8(0xF490000 + 1019), 0);

    u32 address = 7;
    EXPECT_FALSE(pc_input_config_testing::hook(*context, *widgets, 0x465EB0, 0, {kHugeText}, address));
    EXPECT_EQ(address, 0u);
    EXPECT_EQ(native_pc_input_stats().text, "configuration 00465EB0: unmapped PC address 0F494000");
    EXPECT_EQ(m().u8(0xF490000), 'A');  // nothing written
}

TEST_F(ConfigScreen, CallHookAnswersAndRefusals) {
    struct Case {
        u32 callee, ecx;
        std::vector<u32> args;
        bool ok;
        u32 result;
        const char* failure;
    } cases[] = {
        {0x4035F0, 0, {}, true, 0xFB00000, ""},
        {0x443060, 0, {}, true, 0, ""},
        {0x5801A7, 0, {}, true, 0, ""},
        {0x5802CF, 0, {13}, true, 0xF400000 + 712 + 1040, ""},
        {0x5802CF, 0, {0xFFFFFFFF}, false, 0, "configuration 005802CF: input device heap full"},
        {0x465EB0, 0, {5000}, false, 0, "configuration 00465EB0: 465EB0 text 5000"},
        {0x48EE80, 0, {0xF5FFFFF, 0x626468}, false, 0, "configuration 0048EE80: 48EE80 outside the owner"},
        {0x48EE80, 0, {0xF600000 + title_state::kSize, 0x626468}, false, 0,
         "configuration 0048EE80: 48EE80 outside the owner"},
        {0x4ED3E0, 0x100, {}, false, 0, "configuration 004ED3E0: 004ED3E0 with ECX 00000100 outside the owner"},
        {0x4ED160, 0xF700000, {}, false, 0, "configuration 004ED160: 004ED160 with ECX 0F700000 outside the owner"},
        {0x4D0000, 0, {}, false, 0, "configuration 004D0000: input devices: PC callee 004D0000 not bridged"},
        {0x4536F0, 0, {}, false, 0, "configuration 004536F0: configuration: owner call 004536F0 failed"},
        {0x42CA60, 0, {99}, false, 0, "configuration 0042CA60: configuration: owner call 0042CA60 failed"},
    };
    for (const Case& c : cases) {
        u32 result = 7;
        const bool ok = pc_input_config_testing::hook(*context, *widgets, c.callee, c.ecx, c.args, result);
        EXPECT_EQ(ok, c.ok) << std::hex << c.callee;
        EXPECT_EQ(result, c.result) << std::hex << c.callee;
        if (!c.ok) {
            EXPECT_EQ(native_pc_input_stats().text, c.failure);
        }
    }
}

TEST_F(ConfigScreen, FormattingIntoGuestBuffers) {
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u);
    PcRaceMemory& mem = m();
    const auto put = [&](u32 address, const std::string& s) {
        std::memcpy(mem.at(address, s.size() + 1, true), s.c_str(), s.size() + 1);
    };
    put(0xF4A0100, "%d|%5s|%-3c|%04x|%%");
    put(0xF4A0180, "x");
    u32 n = 0;
    ASSERT_TRUE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0,
                                              {0x84B100, 0xF4A0100, static_cast<u32>(-12), 0xF4A0180, 'q', 0xAB}, n))
        << native_pc_input_stats().text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.at(0x84B100, 1, false))), "-12|    x|q  |00ab|%");
    EXPECT_EQ(n, 20u);
    // A width with a 0 past its first digit.
    put(0xF4A0100, "%10d");
    ASSERT_TRUE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0, {0x84B100, 0xF4A0100, 42}, n))
        << native_pc_input_stats().text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.at(0x84B100, 1, false))), "        42");
    // Each flag the formatter knows, alone before its conversion.
    struct Flag {
        const char* format;
        const char* text;
    };
    for (const Flag& f : {Flag{"% d", " 4660"}, Flag{"%#x", "0x1234"}, Flag{"%+d", "+4660"}, Flag{"%-6d|", "4660  |"},
                          Flag{"%06d", "004660"}}) {
        SCOPED_TRACE(f.format);
        put(0xF4A0100, f.format);
        ASSERT_TRUE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0, {0x84B100, 0xF4A0100, 0x1234}, n))
            << native_pc_input_stats().text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.at(0x84B100, 1, false))), f.text);
    }

    // Arguments past the twelfth word.
    put(0xF4A0200, "%d%d%d%d%d%d%d%d%d%d%d");
    EXPECT_FALSE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0, {0x84B100, 0xF4A0200}, n));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 005802DD: array::at");
    // Conversions the game's formatter does not know.
    put(0xF4A0300, "%ld");
    EXPECT_FALSE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0, {0x84B100, 0xF4A0300}, n));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 005802DD: sprintf conversion %l");
    put(0xF4A0300, "%5.2f");
    EXPECT_FALSE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0, {0x84B100, 0xF4A0300}, n));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 005802DD: sprintf conversion %5.2f");
    put(0xF4A0300, "50%");
    EXPECT_FALSE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0, {0x84B100, 0xF4A0300}, n));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 005802DD: sprintf conversion %");
    // A text longer than 0x84B100's 512 bytes fails before writing.
    put(0xF4A0300, "%s");
    put(0xF4A0500, std::string(600, 's'));
    put(0x84B100, "kept");
    EXPECT_FALSE(pc_input_config_testing::hook(*context, *widgets, 0x5802DD, 0, {0x84B100, 0xF4A0300, 0xF4A0500}, n));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 005802DD: unmapped PC address 0084B300");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.at(0x84B100, 1, false))), "kept");

    // 0x580265: arguments from guest words; at most the count.
    mem.put32(0xF4A0400, 7);
    mem.put32(0xF4A0404, 0xF4A0180);
    put(0xF4A0300, "%d-%s");
    std::memset(mem.at(0x84B100, 16, true), '#', 16);
    ASSERT_TRUE(pc_input_config_testing::hook(*context, *widgets, 0x580265, 0, {0x84B100, 8, 0xF4A0300, 0xF4A0400}, n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.at(0x84B100, 1, false))), "7-x");
    std::memset(mem.at(0x84B100, 16, true), '#', 16);
    ASSERT_TRUE(pc_input_config_testing::hook(*context, *widgets, 0x580265, 0, {0x84B100, 3, 0xF4A0300, 0xF4A0400}, n));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.at(0x84B100, 4, false)), 4), "7-x#");
    ASSERT_TRUE(pc_input_config_testing::hook(*context, *widgets, 0x580265, 0, {0x84B100, 2, 0xF4A0300, 0xF4A0400}, n));
    EXPECT_EQ(n, 0xFFFFFFFFu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem.at(0x84B100, 4, false)), 4), "7-x#");
}

TEST_F(ConfigScreen, HelpTextIsCutAt1024BytesAndAnUnendedOneFails) {
    init();
    // Help for row 0 is text 1185: a text of exactly 1,024 characters has
    // no room for its zero and runs off the name buffer when read back.
    select_row(1);
    texts = make_texts();
    std::vector<std::vector<std::uint16_t>> strings;
    for (u32 i = 0; i <= 1360; ++i) strings.push_back(wide(texts.get(i)));
    strings[1186] = wide(std::string(1023, 'h'));
    std::vector<std::uint8_t> file = test_support::write_text_table(strings);
    ASSERT_TRUE(texts.parse(file.data(), file.size()));
    m().put32(kTimer, 0);
    press(kDown);
    press(kUp);
    EXPECT_EQ(help(), std::string(1023, 'h'));

    strings[1186] = wide(std::string(1024, 'h'));
    file = test_support::write_text_table(strings);
    ASSERT_TRUE(texts.parse(file.data(), file.size()));
    input.buttons = kDown;
    u32 eax = 0;
    EXPECT_FALSE(run(0x4D7FB0, eax));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 004D7FB0: unmapped PC address 0F4A0800");
}

TEST_F(ConfigScreen, RoutineFailures) {
    u32 eax = 0;
    EXPECT_FALSE(run(0x4D0000, eax));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 004D0000: configuration: no native body");
    const u32 failures = native_pc_input_stats().failures;

    // Without the widgets' operations every forwarded routine is unbridged.
    pc_input_config_widgets().call = nullptr;
    EXPECT_FALSE(run(0x4D6A60, eax));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 004D6A60: input devices: PC callee 004ED3E0 not bridged");
    EXPECT_EQ(native_pc_input_stats().failures, failures + 1);
    // The owner's mapping is gone after every call, failed or not.
    EXPECT_EQ(m().find(kOwner, 4), nullptr);

    // A missing text.
    pc_input_config_widgets().call = &record;
    texts = FrontendTextTable{};
    EXPECT_FALSE(run(0x4D7E00, eax));
    EXPECT_EQ(native_pc_input_stats().text, "configuration 004D7E00: 465EB0 text 1185");
}

TEST_F(ConfigScreen, DebugLineAfterEachControl) {
    init();
    ASSERT_EQ(setenv("VLR_INPUT_DEBUG", "1", 1), 0);
    PcDirectInputPad p;
    p.buttons[1] = 0x80;
    set_pad(p);
    select_row(4);
    m().put32(kTimer, 9);
    // Four activity bytes that differ, so that one read twice shows.
    const std::uint8_t activity[4] = {0x12, 0x23, 0x41, 0x54};
    for (u32 i = 0; i < 4; ++i) m().put8(pad() + 0x2A4 + i, activity[i]);
    testing::internal::CaptureStderr();
    control();
    const std::string out = testing::internal::GetCapturedStderr();
    unsetenv("VLR_INPUT_DEBUG");
    EXPECT_EQ(out, "[config] row 4 state 0 timer 8 wait -1 buttons 12 23 41 54 pad 00 80 00 00\n");
}

TEST_F(ConfigScreen, DebugLineNeedsTheWholeOwner) {
    // An owner that holds the state word but not the listened device.
    std::vector<std::uint8_t> short_block(0xF601D70 - kOwner, 0);
    auto small = std::make_unique<FrontendTitleWidgets>(short_block.data(), short_block.size(),
                                                        driving::Bytes(owner.data(), owner.size()), sprites, fonts,
                                                        texts, input, input_word);
    small->configuration(context.get(), &native_pc_input_config_runner);
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u);
    m().put32(kTimer, 9);
    ASSERT_EQ(setenv("VLR_INPUT_DEBUG", "1", 1), 0);
    u32 eax = 0;
    const bool ok = small->configure(0x4D7FB0, eax);
    unsetenv("VLR_INPUT_DEBUG");
    EXPECT_FALSE(ok);
    EXPECT_EQ(native_pc_input_stats().text, "configuration 004D7FB0: PC field outside view (+1d70/4 of 1d70)");
    // Without the trace the same tick succeeds.
    EXPECT_TRUE(small->configure(0x4D7FB0, eax)) << native_pc_input_stats().text;
}

}  // namespace
