// The guest room through the fixture: its opening (the two choices after
// every init, the room name through a "%s" of its own, the option byte kept
// in range), the cursor steps, the control's answers by focus, choice and
// lobby, cancel and the gate byte, the rows (six at most, the marked
// player's reversed highlight and pulse, the state icons and the picture
// sets), the display's wait, leave, suspend and destruction.
#include <map>
#include <string>
#include <tuple>

#include "frontend/frontend_text_widget.h"
#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kRoom = kScreensRecords, kLobby = kScreensRecords + 0x2000;
constexpr std::uint32_t kLobbyTable = kScreensRecords + 0x2800, kRoomTable = kScreensRecords + 0x2900;
constexpr std::uint32_t kTextTable = kScreensRecords + 0x2A00, kTexts = kScreensRecords + 0x3000;
constexpr std::uint32_t kPlayers = kScreensRecords + 0x4000, kOwner = 0xEF00000;
constexpr std::uint32_t kRefreshSlot = kSlotJoin, kInputSlot = kSlotOne;
constexpr std::uint32_t kMirror = 0x659940, kW = 0x7D68D8, kGate = 0x7D68D4;

class GuestRoomScreenTest : public NetScreensTest, public ::testing::WithParamInterface<NetSet> {
protected:
    GuestRoomScreenTest() : NetScreensTest(GetParam()) {}
protected:
    std::map<std::uint32_t, std::function<std::uint32_t(const PcRaceCall&)>> answers;
    std::uint32_t ready = 1, input = 12, option = 0;
    double timer = 0;
    std::vector<std::string> prints, menu_texts;

    void stand(std::uint32_t x86) {
        f.stand_in(x86, pops_of(x86), [this, x86](TranslatedFixture&, const PcRaceCall& c) {
            const auto it = answers.find(x86);
            return it == answers.end() ? 0u : it->second(c);
        });
    }
    std::string text_at(std::uint32_t a) const {
        std::string t;
        for (; f.u8(a) != 0 && t.size() < 200; ++a) t.push_back(static_cast<char>(f.u8(a)));
        return t;
    }

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(0x7D6800, 0x1000);
        f.block(0x659920, 0x40);
        f.block(0x65A7A0, 0x40);
        f.block(0x830360, 0x20);
        f.block(0x84B370, 0x600);
        f.block(0x98A640, 0x40);
        f.block(0x65F0C0, 0x40);
        f.block(0x7C2000, 0x1000);
        f.block(kOwner, 0x1000);
        f.image32(0x62813C, {bits(0.25f)});
        f.image32(0x628100, {bits(40.0f)});
        f.image32(0x6282CC, {bits(100.0f)});
        f.image32(0x68E360, {bits(3.5f)});
        f.image32(0x6281CC, {bits(12.25f)});
        f.image32(0x628248, {bits(9.0f)});
        f.image32(0x5B4394, {bits(2.0f)});
        f.image32(0x5C1C70, {bits(3.0f)});
        f.image32(0x5C1C44, {bits(20.0f)});
        f.image32(0x6A3320, {0, 0, 200});
        f.image(0x68F370, {0x21});
        f.image32(0x628064, {bits(0.5f), 0, bits(1.0f)});
        // The fixed lists: the setup check takes its cars from the arcade test.
        f.put8(0x65A7AC, 1);
        f.image(0x6255D5, {0});
        f.image32(0x5E3104, std::vector<std::uint32_t>(30, 0));
        std::vector<std::uint32_t> ids(20);
        for (std::uint32_t i = 0; i < 20; ++i) ids[i] = 0x00070000 + i;
        f.image32(0x6A3290, ids);
        for (const std::uint32_t a :
             {0x4035F0u, 0x4659F0u, 0x4652E0u, 0x465860u, 0x465970u, 0x465250u, 0x4653C0u, 0x465770u, 0x4AF500u,
              0x42D280u, 0x42C360u, 0x42C370u, 0x581780u, 0x4EDCC0u, 0x4EDB90u, 0x4EDAF0u, 0x442F20u, 0x440EA0u,
              0x4940D0u, 0x48D570u, 0x48D970u, 0x48E260u, 0x48E280u, 0x48E250u, 0x48E2A0u, 0x48DB30u, 0x465EB0u,
              0x48E530u, 0x48EF40u, 0x48EE80u, 0x48B1E0u, 0x48B1D0u, 0x48B140u, 0x48B160u, 0x48B180u,
              0x48B130u, 0x48B150u, 0x48B170u, 0x48B190u, 0x46BD20u, 0x4BFA70u, 0x4249F0u, 0x454220u, 0x48E440u,
              0x4EDCF0u, 0x48DC10u, 0x48DC60u, 0x48DDA0u, 0x4465E0u, 0x58165Du, 0x48F4D0u, 0x42FC90u, 0x48E490u,
              0x48F480u, 0x5801A7u, kSlotOne, kSlotBare, kSlotJoin, kSlotSessionOne})
            stand(a);
        answers[0x4035F0] = [](const PcRaceCall&) { return kOwner; };
        answers[0x4652E0] = [this](const PcRaceCall&) { return ready; };
        answers[0x4AF500] = [this](const PcRaceCall& c) {
            platform::pc_answer_st0(c, timer);
            return 0u;
        };
        answers[0x42C370] = [](const PcRaceCall&) { return 50u; };
        answers[0x581780] = [this](const PcRaceCall& c) {
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : f.u8(c.args[1] + i);
                ended = ended || b == 0;
                f.put8(c.args[0] + i, b);
            }
            return c.args[0];
        };
        answers[0x465EB0] = [this](const PcRaceCall& c) {
            const std::string t = "T" + std::to_string(c.args[0]);
            const std::uint32_t at = kTexts + 0x20 * (c.args[0] % 64);
            for (std::size_t i = 0; i <= t.size(); ++i) f.put8(at + static_cast<std::uint32_t>(i), i < t.size() ? t[i] : 0);
            return at;
        };
        answers[0x48DB30] = [this](const PcRaceCall& c) { return menu_texts.push_back(text_at(c.args[0])), 0u; };
        answers[0x48E440] = [this](const PcRaceCall&) { return menu_texts.clear(), 0u; };
        // The style block as the game's constructor leaves it.
        answers[0x48D570] = [this](const PcRaceCall& c) {
            platform::frontend_text_format_construct_48d570(f.memory.bytes(c.ecx, 1080));
            return c.ecx;
        };
        answers[0x48EE80] = [this](const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], kRoom + 0x1A84);
            prints.push_back(text_at(c.args[1]) + "|" + std::to_string(c.args[2]));
            return 0u;
        };
        answers[0x48B1E0] = [this](const PcRaceCall&) { return option; };
        answers[0x48B1D0] = [this](const PcRaceCall& c) { return option = c.args[0], c.args[0]; };
        answers[0x454220] = [this](const PcRaceCall& c) { return f.put8(kGate, c.args[0] & 0xFF), c.args[0]; };
        answers[kSlotOne] = [this](const PcRaceCall&) { return input; };
        answers[0x46BD20] = [](const PcRaceCall&) { return 1u; };
        answers[0x4BFA70] = [](const PcRaceCall&) { return 1u; };
        // The room's vtable: its own cursor steps and leave run, its input
        // and refresh are stand-ins; the name text's slots do nothing.
        f.put32(kRoom, kRoomTable);
        f.put32(kRoomTable + 20, kInputSlot);
        f.put32(kRoomTable + 24, 0x4C85F0);
        f.put32(kRoomTable + 28, 0x4C8630);
        f.put32(kRoomTable + 32, 0x4EDF00);
        f.put32(kRoomTable + 36, kRefreshSlot);
        f.put32(kRoomTable + 40, 0x4C8660);
        f.put32(kRoom + 0x1A84, kTextTable);
        for (std::uint32_t s = 0; s < 6; ++s) f.put32(kTextTable + 4 * s, kSlotBare);
        f.put32(kLobbyTable + 4, kSlotSessionOne);
    }
    std::size_t count(std::uint32_t x86) const { return f.calls_to(x86).size(); }
    static std::uint32_t player(std::uint32_t r) { return kPlayers + 0xC0 * r; }
    static std::uint32_t bar(std::uint32_t r) { return kRoom + 0xA94 + 0xA0 * r; }
    static std::uint32_t picture(std::uint32_t r) { return kRoom + 0xE54 + 0xA0 * r; }
    static std::uint32_t label(std::uint32_t r) { return kRoom + 0x173C + 0x8C * r; }
    // A lobby of `count` players (-1: none), each state 0, unmarked.
    void lobby(std::int32_t count, std::uint8_t open = 0) {
        if (count < 0) {
            f.put32(0x7D68AC, 0);
            return;
        }
        f.put32(0x7D68AC, kLobby);
        f.put32(kLobby, kLobbyTable);
        f.put8(kLobby + 5, open);
        f.put32(kLobby + 0x14, static_cast<std::uint32_t>(count));
        for (std::uint32_t r = 0; r < 10; ++r) {
            f.put32(kLobby + 0x18 + 4 * r, player(r));
            f.put32(player(r) + 0x08, 0);
            f.put32(player(r) + 0x0C, 0);
            const std::string name = "G" + std::to_string(r);
            for (std::size_t i = 0; i <= name.size(); ++i)
                f.put8(player(r) + 0x20 + static_cast<std::uint32_t>(i), i < name.size() ? name[i] : 0);
            f.put32(player(r) + 0x94, 0);
            f.put32(player(r) + 0x98, 1);
            f.put32(player(r) + 0x9C, 2);
        }
    }
    // The configure words given to a resource, the last call's.
    std::vector<std::uint32_t> configured(std::uint32_t resource) const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls_to(0x465860))
            if (c.ecx == resource) out.assign(c.args, c.args + 11);
        return out;
    }
    std::uint32_t control() { return f.run(0x4C8360, kRoom, {}).eax; }
    // The six name labels cleared: every word 0, then the width 640 and the
    // colour -1. Over labels already clear only those two words show.
    static void labels_cleared(test_support::GuestWrites& w, bool filled) {
        for (std::uint32_t r = 0; r < 6; ++r) {
            if (filled) w.bytes(label(r), std::vector<std::uint8_t>(0x8C, 0));
            w.u32(label(r) + 20, 640).u32(label(r) + 136, 0xFFFFFFFF);
        }
    }
    static std::uint32_t state_widget(std::uint32_t r) { return kRoom + 0x15D4 + 60 * r; }
    static std::uint32_t title() { return kRoom + 0x1A84; }
    // The LAN setup check's lists at a pattern, so that each entry and count
    // it builds shows.
    void prime_setup_check() {
        for (std::uint32_t i = 0; i < 31; ++i) f.put32(0x84B800 + 4 * i, 0xA5A5A5A5), f.put32(0x84B880 + 4 * i, 0xA5A5A5A5);
    }
    // The setup check's lists under the fixture's fixed courses: the
    // courses 0 to 9, every car 1 to 8 allowed; the course and car
    // accessors are stand-ins.
    static void setup_check_writes(test_support::GuestWrites& w) {
        for (std::uint32_t i = 0; i < 10; ++i) w.u32(0x84B800 + 4 * i, i);
        w.u32(0x84B878, 10);
        for (std::uint32_t i = 0; i < 8; ++i) w.u32(0x84B880 + 4 * i, i + 1);
        w.u32(0x84B8F8, 8);
    }
    // What a fill writes at other values first: the cursor's mirror, the
    // list's focus byte, the title's fields (not its text), the seven
    // setting labels' layers and value words, the player count seen, the
    // change flag, the setup check's lists and the two item texts.
    void prime_fill() {
        f.put32(kMirror, 5);
        f.put8(kRoom + 0x58F, 0);
        for (std::uint32_t i = 0x34; i < 0x48C; ++i)
            if (i < 0x4E || i >= 0x44E) f.put8(title() + i, 0xA5);
        for (std::uint32_t i = 0; i < 7; ++i) f.put32(kRoom + 216 + 140 * i, 0xA5A5A5A5), f.put32(kRoom + 1196 + 4 * i, 0xA5A5A5A5);
        f.put32(kRoom + 1384, 0xA5A5A5A5);
        f.put8(kRoom + 52, 0);
        prime_setup_check();
        for (const std::uint32_t id : {43u, 44u}) f.put8(kTexts + 0x20 * id, 0);
    }
    // A fill's writes: the mirror 0; the list's focus byte back to 1; the
    // title styled from the fill's format record (the constructor's clip
    // 0, 0, 480, 640 and so wrapped, font 9, mode 13, the colour set again,
    // the scales 1.0, the flag byte, the position the record takes from
    // the two style words, the text flags 1; the print of its text is a
    // stand-in); the setting labels set up (layer 1, value words -2, no
    // player count, the change flag); the setup check's lists; the two
    // item texts as the lookup's stand-in puts them.
    static void fill_writes(test_support::GuestWrites& w) {
        w.u32(kMirror, 0).u8(kRoom + 0x58F, 1);
        const std::uint32_t t = title();
        w.u32(t + 0x45C, 1024).u32(t + 0x460, 0).u32(t + 0x464, 0).u32(t + 0x468, 480).u32(t + 0x46C, 640).u8(t + 0x4D, 1);
        w.u32(t + 0x450, 9).u32(t + 0x474, 0xFF3F474A).u32(t + 0x454, 13).f32(t + 0x47C, 1.0f).f32(t + 0x478, 1.0f);
        w.u8(t + 0x470, 1).f32(t + 0x34, 2.0f).f32(t + 0x38, 3.0f).u32(t + 0x480, 1);
        for (std::uint32_t i = 0; i < 7; ++i) w.u32(kRoom + 216 + 140 * i, 1).u32(kRoom + 1196 + 4 * i, 0xFFFFFFFE);
        w.u32(kRoom + 1384, 0).u8(kRoom + 52, 1);
        setup_check_writes(w);
        w.text(kTexts + 0x20 * 43, "T43").text(kTexts + 0x20 * 44, "T44");
    }
    // Row r's state picture and name label at a pattern, so that each field
    // a row's drawing stores shows.
    void fill_row(std::uint32_t r) {
        for (std::uint32_t i = 0; i < 60; ++i) f.put8(state_widget(r) + i, 0x5A);
        for (std::uint32_t i = 0; i < 0x8C; ++i) f.put8(label(r) + i, 0x5A);
    }
    // A state picture's init: the position, its copy as the start, the
    // third coordinate 0, the flag cleared, the picture, the colour and the
    // two words.
    static void number_widget_init(test_support::GuestWrites& w, std::uint32_t at, std::uint32_t picture,
                                   std::uint32_t word48, std::uint32_t word52, float x, float y, std::uint32_t colour) {
        w.f32(at, x).f32(at + 4, y).f32(at + 8, 0.0f).f32(at + 12, x).f32(at + 16, y).f32(at + 20, 0.0f);
        w.u8(at + 36, 0).u32(at + 40, picture).u32(at + 44, colour).u32(at + 48, word48).u32(at + 52, word52);
    }
    // A name label's new text with its scroll kept: the width the measure
    // answers (50), the length, the text as the copy's stand-in pads it to
    // its 100 bytes, the last byte 0.
    static void label_text(test_support::GuestWrites& w, std::uint32_t at, const std::string& text) {
        std::vector<std::uint8_t> b(text.begin(), text.end());
        b.resize(100, 0);
        w.u32(at + 16, 50).u32(at + 24, static_cast<std::uint32_t>(text.size())).bytes(at + 36, b);
    }
    // Row r drawn for player `who` of the lobby: the state picture for the
    // state's picture index k at x 228 and the row's y less 3.5 plus 12.25;
    // the name label's colour, text and draw layer 4.
    static void row_writes(test_support::GuestWrites& w, std::uint32_t r, std::uint32_t who, std::uint32_t k, bool lit) {
        const float y = static_cast<float>(r) * 40.0f - 100.0f;
        number_widget_init(w, state_widget(r), 0x00070000 + k, 4, 0, 228.0f, y - 3.5f + 12.25f, 0xFFFFFFFF);
        w.u32(label(r) + 0x88, lit ? 0xFF3F474A : 0xFFFFFFFF);
        label_text(w, label(r), "G" + std::to_string(who));
        w.u32(label(r), 4);
    }
};

INSTANTIATE_TEST_SUITE_P(Sets, GuestRoomScreenTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(GuestRoomScreenTest, OpeningFillsTheRoom) {
    const std::string name = "50%s%n%x";
    for (std::size_t i = 0; i < 17; ++i) f.put8(0x65A7B8 + static_cast<std::uint32_t>(i), i < name.size() ? name[i] : 0);
    lobby(2);
    f.put32(kRoom + 0x56C, 3);
    f.put8(kRoom + 0x570, 1);
    f.put32(kMirror, 5);
    f.put32(kOwner + 524, 0xFFFFFFFF);
    for (int round = 0; round < 2; ++round) {
        prime_fill();
        f.put32(kRoom + 4, 0);
        f.put32(kRoom + 0x56C, 3);
        f.put8(kRoom + 0x570, 1);
        f.put8(kRoom + 0xA8C, 1);
        f.put32(kOwner + 4, 0);
        f.put32(kOwner + 524, 0xFFFFFFFF);
        const auto opened = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4C8710, kRoom, {}).eax & 0xFF, 1u);
        // The fill's, then the init's own: the focus, leaving flag and
        // cursor cleared, the next screen 83, the frontend object's word
        // +4 and the room field (bits 2 to 4) of its +524 at 1; the six
        // name labels' init is a stand-in.
        test_support::GuestWrites w;
        fill_writes(w);
        w.u8(kRoom + 0x570, 0).u8(kRoom + 0xA8C, 0).u32(kRoom + 0x56C, 0).u32(kRoom + 4, 83);
        w.u32(kOwner + 4, 1).u32(kOwner + 524, 0xFFFFFFE7);
        EXPECT_TRUE(opened.wrote(w)) << "init " << round;
        EXPECT_EQ(menu_texts, (std::vector<std::string>{"T43", "T44"})) << "after init " << round;
        f.run(0x4C87F0, kRoom, {});
        EXPECT_TRUE(menu_texts.empty());
    }
    EXPECT_EQ(f.u32(kRoom + 4), 83u);
    EXPECT_EQ(f.u32(kRoom + 0x56C), 0u);
    EXPECT_EQ(f.u8(kRoom + 0x570), 0u);
    EXPECT_EQ(f.u32(kMirror), 0u);
    EXPECT_EQ(f.u32(kOwner + 524), 0xFFFFFFE7u) << "the room field (bits 2 to 4) is 1";
    EXPECT_EQ(f.u32(kOwner + 4), 1u);
    // Each init styles the name text from the list's block (its empty text
    // printed first), then prints the name.
    ASSERT_EQ(prints.size(), 4u);
    for (std::size_t i = 0; i < 4; i += 2) {
        EXPECT_EQ(prints[i].substr(0, prints[i].find('|')), "") << "the style's own text is empty";
        EXPECT_EQ(prints[i + 1], "%s|" + std::to_string(0x65A7B8)) << "the name is only ever an argument";
    }
    const std::uint32_t name_text = kRoom + 0x1A84;
    EXPECT_EQ(f.u32(name_text), kTextTable) << "the class is the text's own";
    EXPECT_EQ(f.u32(name_text + 0x450), 9u) << "font";
    EXPECT_EQ(f.u32(name_text + 0x454), 13u) << "mode";
    EXPECT_EQ(f.u32(name_text + 0x474), 0xFF3F474Au) << "the colour set again before the style";
    EXPECT_EQ(f.u32(name_text + 0x34), bits(2.0f)) << "the block's position; the placing is a stand-in";
    EXPECT_EQ(f.u32(name_text + 0x38), bits(3.0f));
    EXPECT_EQ(std::vector<std::uint32_t>({f.u32(name_text + 0x45C), f.u32(name_text + 0x468), f.u32(name_text + 0x46C)}),
              (std::vector<std::uint32_t>{1024, 480, 640}));
    EXPECT_EQ(f.u8(name_text + 0x4D), 1u) << "wrapped";
    EXPECT_EQ(f.u32(name_text + 0x480), 1u) << "text flags";
    EXPECT_EQ(count(0x4940D0), 2u);
    EXPECT_EQ(f.calls_to(0x4940D0)[0].ecx, 0x65F0C0u);
    const auto rows = f.calls_to(0x48E2A0);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].args[0], 3u);
    EXPECT_EQ(f.u8(kRoom + 0x574 + 0x1B), 1u) << "no highlight while the rows have the cursor";
    const std::vector<std::uint32_t> panel = configured(kRoom + 0x38);
    ASSERT_EQ(panel.size(), 11u);
    EXPECT_EQ(std::vector<std::uint32_t>(panel.begin(), panel.begin() + 3), (std::vector<std::uint32_t>{0x440001, 82, 116}));
    EXPECT_EQ(count(kRefreshSlot), 2u);
    const auto labels = f.calls_to(0x4EDAF0);
    ASSERT_GE(labels.size(), 6u);
    EXPECT_EQ(labels[0].ecx, label(0));
    EXPECT_EQ(labels[0].args[3], 152u);
}

TEST_P(GuestRoomScreenTest, TheOptionByteIsKeptInRange) {
    lobby(1);
    for (const auto& [byte, kept] : std::vector<std::pair<std::uint32_t, bool>>{
             {0xFF, false}, {0x43, false}, {0x7F, false}, {0x42, true}, {0x00, true}, {0x80, true}, {0xFE, true}}) {
        option = byte;
        prime_fill();
        const auto filled = test_support::GuestDiff::writable(f.memory);
        f.run(0x4C8140, kRoom, {});
        EXPECT_EQ(option, kept ? byte : 0x21u) << byte;
        // The option byte goes through its accessors' stand-ins.
        test_support::GuestWrites w;
        fill_writes(w);
        EXPECT_TRUE(filled.wrote(w)) << byte;
    }
}

TEST_P(GuestRoomScreenTest, TheCursorSteps) {
    // Down: only with a lobby and below its count; up: without a lobby too.
    struct Row {
        std::int32_t players;
        std::uint32_t from, to_down, to_up;
    };
    for (const Row& r : std::vector<Row>{{-1, 0, 0, 0}, {-1, 2, 2, 1}, {3, 0, 1, 0}, {3, 3, 3, 2}, {3, 2, 3, 1}}) {
        lobby(r.players);
        for (const bool down : {true, false}) {
            f.calls.clear();
            f.put32(kRoom + 0x56C, r.from);
            f.put32(kMirror, 10 + r.from);
            f.put32(kRoom + 0x568, 0xA5A5A5A5), f.put32(kRoom + 0x570, 0xA5A5A5A5);  // about the cursor
            const auto step = test_support::GuestDiff::writable(f.memory);
            f.run(down ? 0x4C85F0 : 0x4C8630, kRoom, {});
            const std::uint32_t to = down ? r.to_down : r.to_up;
            // The cursor and the mirror, which moves with the row, or nothing.
            test_support::GuestWrites moved;
            if (to != r.from) moved.u32(kRoom + 0x56C, to).u32(kMirror, 10 + to);
            EXPECT_TRUE(step.wrote(moved)) << r.players << " " << r.from << (down ? " down" : " up");
            EXPECT_EQ(count(0x4249F0), to != r.from ? 1u : 0u);
        }
    }
}

TEST_P(GuestRoomScreenTest, TheFirstCallWaitsForThePanel) {
    lobby(2);
    ready = 0;
    input = 0;
    f.put8(kRoom + 0xA8C, 1);  // a finished leave, which waits for the panel too
    const auto waited = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(control(), 0u);
    EXPECT_TRUE(waited.wrote(test_support::GuestWrites())) << "nothing before the panel is ready";
    EXPECT_EQ(count(kInputSlot), 0u);
    EXPECT_EQ(count(0x440EA0), 1u);
    EXPECT_EQ(count(0x4659F0), 2u);
}

TEST_P(GuestRoomScreenTest, TheControlByFocusAndChoice) {
    struct Row {
        const char* name;
        std::int32_t players;
        std::uint8_t focus;
        std::uint32_t choice, code, cursor, pending;
        std::uint32_t result, target, pending_after, cursor_after;
        std::uint8_t focus_after, done;
        std::size_t sounds;
    };
    for (const Row& r : std::vector<Row>{
             {"accept on row 2 of four", 4, 0, 0, 0, 2, 0, 0, 34, 4, 2, 0, 1, 0},
             {"entry 1", 4, 1, 1, 0, 0, 7, 4, 17, 7, 0, 1, 0, 0},
             {"entry 0", 4, 1, 0, 0, 0, 7, 4, 25, 4, 0, 1, 0, 0},
             {"another entry with a pending 4", 4, 1, 5, 0, 0, 4, 4, 83, 4, 0, 1, 0, 0},
             {"another entry leaves", 4, 1, 5, 0, 0, 0, 0, 83, 0, 0, 1, 1, 0},
             {"another entry, one player", 1, 1, 5, 0, 0, 0, 0, 83, 0, 0, 1, 0, 0},
             {"another entry without a lobby", -1, 1, 5, 0, 0, 0, 0, 83, 0, 0, 1, 0, 0},
             {"down on the last row", 3, 0, 0, 4, 2, 0, 0, 83, 0, 2, 1, 0, 1},
             {"down in the menu", 3, 1, 0, 4, 2, 0, 0, 83, 0, 2, 1, 0, 0},
             {"up back to the rows", 3, 1, 0, 2, 2, 0, 0, 83, 0, 2, 0, 0, 1},
             {"down on row 0 of one", 1, 0, 0, 4, 0, 0, 0, 83, 0, 0, 1, 0, 1},
             {"down on a row", 3, 0, 0, 4, 0, 0, 0, 83, 0, 1, 0, 0, 1},
             {"down without a lobby", -1, 0, 0, 4, 0, 0, 0, 83, 0, 0, 0, 0, 0},
             {"up on a row", 3, 0, 0, 2, 2, 0, 0, 83, 0, 1, 0, 0, 1},
             {"left on the rows", 3, 0, 0, 3, 1, 0, 0, 83, 0, 1, 0, 0, 0},
             {"right on the rows", 3, 0, 0, 5, 1, 0, 0, 83, 0, 1, 0, 0, 0},
             {"the cursor past the count", 2, 0, 0, 12, 5, 0, 0, 83, 0, 1, 0, 0, 0},
             {"eight players: row 7", 8, 0, 0, 4, 6, 0, 0, 83, 0, 7, 0, 0, 1},
         }) {
        f.calls.clear();
        lobby(r.players);
        f.put32(kRoom + 4, 83);
        f.put8(kRoom + 0x570, r.focus);
        f.put32(kRoom + 0x574, r.choice);
        f.put32(kRoom + 0x56C, r.cursor);
        f.put32(kRoom + 0xA90, r.pending);
        f.put8(kRoom + 0xA8C, 0);
        f.put8(kRoom + 0x574 + 0x1B, r.focus ? 0 : 1);
        f.put32(kMirror, 10 + r.cursor);
        input = r.code;
        const auto ctl = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(control(), r.result) << r.name;
        EXPECT_EQ(count(0x4249F0), r.sounds) << r.name;
        // Each field the case moves, the list's highlight mirroring the
        // focus; the mirror takes the cursor on an accept, the last row when
        // the count clamps it, else it moves with the row; a leave from the
        // list clears the labels.
        const bool accepted = r.code == 0 && r.focus == 0, leaves = r.done != 0 && r.focus != 0;
        const bool clamped = r.players >= 0 && r.cursor >= static_cast<std::uint32_t>(r.players);
        test_support::GuestWrites moved;
        if (r.target != 83) moved.u32(kRoom + 4, r.target);
        if (r.pending_after != r.pending) moved.u32(kRoom + 0xA90, r.pending_after);
        if (r.cursor_after != r.cursor) moved.u32(kRoom + 0x56C, r.cursor_after);
        if (r.focus_after != r.focus) moved.u8(kRoom + 0x570, r.focus_after).u8(kRoom + 0x574 + 0x1B, r.focus_after ? 0 : 1);
        if (r.done != 0) moved.u8(kRoom + 0xA8C, r.done);
        const std::uint32_t mirror = accepted ? r.cursor : clamped ? r.cursor_after : 10 + r.cursor_after;
        if (mirror != 10 + r.cursor) moved.u32(kMirror, mirror);
        if (leaves) labels_cleared(moved, false);
        EXPECT_TRUE(ctl.wrote(moved)) << r.name;
    }
    // The row confirmed answers its 4 on the next call, once.
    f.put8(kRoom + 0xA8C, 1);
    f.put32(kRoom + 0xA90, 4);
    input = 12;
    EXPECT_EQ(control(), 4u);
    EXPECT_EQ(f.u8(kRoom + 0xA8C), 0u);
    EXPECT_EQ(control(), 0u);
}

TEST_P(GuestRoomScreenTest, CancelSetsTheStateAndTheGate) {
    struct Row {
        const char* name;
        std::uint32_t lobby;
        std::uint8_t hosts;
        bool gate;
    };
    for (const Row& r : std::vector<Row>{{"the LAN session hosting", 0x98A650, 1, false},
                                         {"the LAN session as a guest", 0x98A650, 0, true},
                                         {"another lobby", kLobby, 1, true},
                                         {"no lobby", 0, 0, true}}) {
        f.calls.clear();
        f.put32(0x98A650, kLobbyTable);
        f.put32(0x7D68AC, r.lobby);
        f.put8(0x98A657, r.hosts);
        f.put32(kLobby, kLobbyTable);
        input = 1;
        for (const std::uint8_t focus : {0, 1}) {
            f.put8(kGate, 0);
            f.put32(kW, 0xA5A5A5A5);
            f.put32(kRoom + 0x56C, 0);
            f.put32(kMirror, 0);
            f.put8(kRoom + 0x570, focus);
            const auto cancel = test_support::GuestDiff::writable(f.memory);
            EXPECT_EQ(control(), 0u) << r.name;
            // The lobby state 18, the gate byte but while hosting the LAN
            // session; a lobby of no players puts the cursor and its mirror
            // on row -1 first.
            test_support::GuestWrites w;
            w.u32(kW, 18);
            if (r.gate) w.u8(kGate, 1);
            if (r.lobby != 0) w.u32(kRoom + 0x56C, 0xFFFFFFFF).u32(kMirror, 0xFFFFFFFF);
            EXPECT_TRUE(cancel.wrote(w)) << r.name << " " << int(focus);
        }
        EXPECT_EQ(count(kSlotSessionOne), r.lobby != 0 ? 2u : 0u) << r.name;
    }
}

TEST_P(GuestRoomScreenTest, TheSettingsWhileTheSessionRuns) {
    for (const std::uint8_t open : {0, 1}) {
        f.calls.clear();
        lobby(3, open);
        prime_setup_check();
        const auto ticked = test_support::GuestDiff::writable(f.memory);
        control();
        // While the session runs: the setup check's lists (the label
        // refresh is a stand-in); else nothing.
        test_support::GuestWrites w;
        if (open) setup_check_writes(w);
        EXPECT_TRUE(ticked.wrote(w)) << int(open);
        EXPECT_EQ(count(kRefreshSlot), open) << int(open);
        EXPECT_EQ(prints.size(), open + 1u);
    }
}

TEST_P(GuestRoomScreenTest, TheRowsOfEightPlayers) {
    lobby(8);
    f.put32(kRoom + 0x56C, 1);
    // Rows 6 and 7 at the pattern too: no drawing of theirs shows.
    for (std::uint32_t r = 0; r < 8; ++r) fill_row(r);
    const auto drawn = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4C8C80, kRoom, {}).eax, 8u) << "the player count";
    EXPECT_EQ(count(0x4EDB90), 6u) << "six rows at most";
    // Six rows, states 0 (picture 16); the cursor's row is lit.
    test_support::GuestWrites six;
    for (std::uint32_t r = 0; r < 6; ++r) row_writes(six, r, r, 16, r == 1);
    EXPECT_TRUE(drawn.wrote(six));
    // In the menu no row is lit.
    f.put8(kRoom + 0x570, 1);
    for (std::uint32_t r = 0; r < 8; ++r) fill_row(r);
    const auto menu = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C8C80, kRoom, {});
    test_support::GuestWrites unlit;
    for (std::uint32_t r = 0; r < 6; ++r) row_writes(unlit, r, r, 16, false);
    EXPECT_TRUE(menu.wrote(unlit));
    f.calls.clear();
    lobby(-1);
    const auto none = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4C8C80, kRoom, {}).eax, 0u) << "no lobby";
    EXPECT_TRUE(none.wrote(test_support::GuestWrites())) << "no lobby: nothing";
    EXPECT_EQ(count(0x465250), 0u) << "no lobby: nothing";
}

TEST_P(GuestRoomScreenTest, AMarkedPlayersRow) {
    lobby(3);
    f.put32(player(1) + 0x0C, 1);
    timer = 32.0;
    for (const auto& [highlight, frame, colour, pulse] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, bool>>{
             {1, 0, 0xFFFFFFFF, true}, {0, 1, 0xFF3F474A, true}, {0x100, 1, 0xFF3F474A, true}}) {
        f.calls.clear();
        fill_row(1);
        const auto marked = test_support::GuestDiff::writable(f.memory);
        f.run(0x4C8880, kRoom, {1, highlight});
        EXPECT_EQ(configured(bar(1))[1], frame) << highlight;
        // The highlight inverted for a ready player: lit when not selected.
        test_support::GuestWrites w;
        row_writes(w, 1, 1, 16, colour != 0xFFFFFFFF);
        EXPECT_TRUE(marked.wrote(w)) << highlight;
        const auto c = f.calls_to(0x465770);
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0].args[0], pulse ? 0x007F4040u : 0xFFFFFFFFu) << highlight;
    }
    // An unmarked player is white; without a lobby the bar pulses alone.
    f.calls.clear();
    fill_row(0);
    const auto plain = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C8880, kRoom, {0, 1});
    test_support::GuestWrites selected;
    row_writes(selected, 0, 0, 16, true);
    EXPECT_TRUE(plain.wrote(selected));
    EXPECT_EQ(f.calls_to(0x465770)[0].args[0], 0xFFFFFFFFu);
    EXPECT_EQ(configured(bar(0))[1], 1u);
    // An empty entry of the player list: the label's colour and the bar
    // alone.
    f.calls.clear();
    f.put32(kLobby + 0x18 + 4 * 2, 0);
    fill_row(2);
    const auto empty = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C8880, kRoom, {2, 0});
    EXPECT_TRUE(empty.wrote(test_support::GuestWrites().u32(label(2) + 0x88, 0xFFFFFFFF)));
    EXPECT_EQ(configured(bar(2)).size(), 11u);
    EXPECT_TRUE(configured(picture(2)).empty());
    EXPECT_EQ(count(0x4EDB90), 0u);
    lobby(-1);
    f.calls.clear();
    timer = 0;
    fill_row(2);
    const auto alone = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4C8880, kRoom, {2, 1});
    EXPECT_EQ(r.removed, 8u);
    EXPECT_TRUE(alone.wrote(test_support::GuestWrites().u32(label(2) + 0x88, 0xFF3F474A))) << "selected, no player";
    EXPECT_EQ(f.calls_to(0x465770)[0].args[0], 0x80FF4040u);
    EXPECT_EQ(count(0x4EDB90), 0u) << "no player: the bar alone";
}

TEST_P(GuestRoomScreenTest, StateIconsAndPictureSets) {
    lobby(1);
    for (const auto& [state, index] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {0, 16}, {1, 16}, {2, 15}, {3, 13}, {4, 13}, {5, 3}, {9, 3}}) {
        f.put32(player(0) + 0x08, state);
        fill_row(0);
        const auto icon = test_support::GuestDiff::writable(f.memory);
        f.run(0x4C8880, kRoom, {0, 0});
        test_support::GuestWrites w;
        row_writes(w, 0, 0, index, false);
        EXPECT_TRUE(icon.wrote(w)) << state;
    }
    for (const auto& [g, sheet, frame] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
             {0, 0x440065, 4}, {14, 0x440065, 116}, {15, 0x4400CD, 4}, {29, 0x4400CD, 116}}) {
        f.calls.clear();
        f.put32(player(0) + 0x94, g);
        f.put32(player(0) + 0x98, 5);
        f.run(0x4C8880, kRoom, {0, 0});
        const auto p = configured(picture(0));
        ASSERT_EQ(p.size(), 11u);
        EXPECT_EQ(p[0], sheet) << g;
        EXPECT_EQ(p[1], frame) << g;
        EXPECT_EQ(p[2], frame) << g;
    }
    // The icon and the name below the row: y = 0 x 40 - 100.
    const auto image = f.calls_to(0x42D280);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(f.calls_to(0x4EDCC0).back().args[0], 71u);
    EXPECT_EQ(f.calls_to(0x4EDCC0).back().args[1], static_cast<std::uint32_t>(-96)) << "-96.75, truncated";
}

TEST_P(GuestRoomScreenTest, TheDisplayWaitsAndDraws) {
    lobby(2, 1);
    for (const auto& [panel, done, draws] : std::vector<std::tuple<std::uint32_t, std::uint8_t, bool>>{
             {0, 0, false}, {1, 1, false}, {1, 0, true}}) {
        f.calls.clear();
        ready = panel;
        f.put8(kRoom + 0xA8C, done);
        for (std::uint32_t r = 0; r < 2; ++r) fill_row(r);
        // The choice list's own display keeps its scrolling state in the
        // list's record: that record is left out, all else is stated.
        const auto shown = test_support::GuestDiff(
            f.memory, test_support::without(test_support::GuestRanges::writable(f.memory), kRoom + 0x574, 1144));
        f.run(0x4C8D00, kRoom, {});
        EXPECT_EQ(count(kSlotBare) + count(0x4EDB90) > 0, draws);
        // Drawn: the two players' rows, the cursor's (0) lit; the settings'
        // labels, the title and the ready marks are stand-ins. Else nothing.
        test_support::GuestWrites w;
        if (draws)
            for (std::uint32_t r = 0; r < 2; ++r) row_writes(w, r, r, 16, r == 0);
        EXPECT_TRUE(shown.wrote(w)) << panel << " " << int(done);
    }
    EXPECT_EQ(count(kSlotBare), 1u) << "the name text's display";
    EXPECT_EQ(count(0x4EDB90), 2u + 7u) << "two rows' names and the seven setting labels";
}

TEST_P(GuestRoomScreenTest, LeaveSuspendAndDestroy) {
    lobby(2);
    for (std::uint32_t i = 0; i < 6 * 0x8C; ++i) f.put8(label(0) + i, 0x5A);
    f.put32(kRoom + 0xA90, 4);  // a pending result, which the leave keeps
    const auto leave = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C8660, kRoom, {});
    // The leaving flag and the six labels cleared; the resources reset and
    // the frame played backwards are stand-ins.
    test_support::GuestWrites left;
    left.u8(kRoom + 0xA8C, 1);
    labels_cleared(left, true);
    EXPECT_TRUE(leave.wrote(left));
    const auto back = configured(kRoom + 0x38);
    ASSERT_EQ(back.size(), 11u);
    EXPECT_EQ(back[1], 116u);
    EXPECT_EQ(back[2], 82u);
    EXPECT_EQ(back[9], bits(-1.0f));
    f.put32(kRoom + 0xA90, 4);
    for (std::uint32_t i = 0; i < 6 * 0x8C; ++i) f.put8(label(0) + i, 0x5A);
    const auto suspend = test_support::GuestDiff::writable(f.memory);
    f.run(0x4C87F0, kRoom, {});
    test_support::GuestWrites suspended;
    suspended.u8(kRoom + 0xA8C, 0).u32(kRoom + 0xA90, 0);
    labels_cleared(suspended, true);
    EXPECT_TRUE(suspend.wrote(suspended));
    for (const std::uint32_t flags : {0u, 1u}) {
        f.calls.clear();
        f.put32(kRoom, kRoomTable);
        f.put32(kRoom + 0x1A84, kTextTable);
        const auto destroyed = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4C8CE0, kRoom, {flags});
        // The screen down to the base's class (the widget base's destructor
        // is a stand-in), the title down to the placed widget's; the
        // widgets' own destructors are stand-ins, so nothing else.
        EXPECT_TRUE(destroyed.wrote(test_support::GuestWrites().u32(kRoom, 0x5CED04).u32(kRoom + 0x1A84, 0x5C1888)))
            << flags;
        EXPECT_EQ(r.eax, kRoom);
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(count(0x5801A7), flags);
        const auto arrays = f.calls_to(0x58165D);
        ASSERT_EQ(arrays.size(), 6u) << "the room's five, then the base's labels";
        EXPECT_EQ(arrays[0].args[0], kRoom + 0x173C);
        EXPECT_EQ(arrays[4].args[0], kRoom + 0xA94);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
