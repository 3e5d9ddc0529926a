// The six network dialogs through the fixture: each init's body text, title,
// window geometry and pause rule (dialog 74's error code with and without a
// number, dialog 73's tick key, the LAN role and the play mode, empty
// texts), the three type tests, dialog 65's suspend, the deleting
// destructors, and the controls: the accept wait, the guest's teardown and
// its return screen, a refused shutdown, the host's branch and no session.
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "net_screens_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kDialog = kScreensRecords, kWindow = kDialog + 0x960;
constexpr std::uint32_t kDialogVtable = kScreensRecords + 0x8000, kWindowVtable = kScreensRecords + 0x8100;
constexpr std::uint32_t kCaptionVtable = kScreensRecords + 0x8200, kTexts = kScreensRecords + 0x10000;
constexpr std::uint32_t kOwner = 0x0B01A000, kLobby = 0x0B01B000, kGuest = 0x0B01B400;
constexpr std::uint32_t kListener = 0x0B01B800, kGuestListener = 0x0B01B900, kLobbyVtable = 0x0B01BA00;
constexpr std::uint32_t kListenerVtable = 0x0B01BB00, kEventsVtable = 0x0B01BC00;
constexpr std::uint32_t kWindowInit = 0x400400, kWindowControl = 0x400404, kWindowSuspend = 0x400408;
constexpr std::uint32_t kCaptionInit = 0x40040C, kListenerReset = 0x400410, kLobbyStop = 0x400414;
constexpr std::uint32_t kEventsSlot = 0x400418;
constexpr std::uint32_t kKeys[6] = {65, 70, 71, 72, 73, 74};

class LanNetDialogsTest : public NetScreensTest {
protected:
    LanNetDialogsTest() = default;
    explicit LanNetDialogsTest(NetSet set) : NetScreensTest(set) {}
    std::uint32_t action = 12, top = 83, below = 83, shutdown = 0;
    bool empty_texts = false;
    // What the test looks at: the window's open words, the prompt, the
    // looked-up ids, every print, and the calls of the session's routines
    // in order.
    std::vector<std::uint32_t> opened, looked_up;
    std::vector<std::string> order;
    std::uint32_t prompt = 0;
    // The window's title and body as the open saw them (a body on the
    // init's stack is gone after it), and the body's byte 1,023.
    std::string title_text, body_text;
    std::uint8_t body_last = 0xEE;
    struct Print {
        std::uint32_t buffer, count, format, number;
    };
    std::vector<Print> prints;

    static std::uint32_t text(std::uint32_t id) { return kTexts + 0x20 * (id % 0x700); }
    std::string str(std::uint32_t a) const {
        std::string s;
        for (std::uint8_t b; (b = f.u8(a)) != 0 && s.size() < 2000; ++a) s.push_back(static_cast<char>(b));
        return s;
    }
    void put_str(std::uint32_t a, const std::string& s) {
        for (std::size_t i = 0; i <= s.size(); ++i) f.put8(a + static_cast<std::uint32_t>(i), i < s.size() ? s[i] : 0);
    }
    void note(const std::string& what) { order.push_back(what); }

    void SetUp() override {
        NetScreensTest::SetUp();
        f.block(kTexts, 0x10000);
        f.block(kOwner, 0x1000);
        f.block(kLobby, 0x1000);
        f.block(0x659900, 0x100);
        f.block(0x7D6800, 0x200);
        f.block(0x780200, 0x100);
        f.block(0x98AB00, 0x10);
        f.block(0x830B00, 0x200);
        f.block(0x657700, 0x100);
        f.block(0x628200, 0x100);
        f.block(0x830300, 0x100);
        f.image(0x5CEC74, {'[', 'x', ']', 0});
        f.image(0x626468, {'%', 's', 0});
        f.image(0x6255D5, {0});
        const std::uint32_t geometry[5] = {0x69FCB4, 0x6A036C, 0x6A0A24, 0x6A10DC, 0x6A1794};
        for (std::uint32_t i = 0; i < 5; ++i)
            f.image32(geometry[i], {bits(10.0f + i), bits(20.0f + i), bits(300.0f + i), bits(90.0f + i)});
        f.image32(kWindowVtable, {0, kWindowInit, kWindowControl, 0, kWindowSuspend});
        f.image32(kCaptionVtable, {0, kCaptionInit});
        f.image32(kDialogVtable, {0, 0, 0, 0, 0, 0x48F5F0});
        f.image32(kLobbyVtable, {0, 0, 0, 0, 0, 0, kLobbyStop});
        f.image32(kListenerVtable, {0, kListenerReset});
        f.image32(kEventsVtable, {0, kEventsSlot});
        f.put32(0x830BEC, kEventsVtable);
        for (const std::uint32_t a : {kWindowInit, kWindowControl, kCaptionInit})
            f.stand_in(a, 0, [this, a](TranslatedFixture&, const PcRaceCall& c) {
                note(a == kWindowInit ? "window init" : a == kWindowControl ? "window control" : "caption init");
                EXPECT_EQ(c.ecx, a == kCaptionInit ? kDialog + 0x4D4 : kWindow);
                return 0u;
            });
        f.stand_in(kWindowSuspend, 0, [this](TranslatedFixture&, const PcRaceCall&) { return note("window suspend"), 0x5151u; });
        f.stand_in(kListenerReset, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return note(c.ecx == kListener ? "reset lobby" : "reset guest"), 0u;
        });
        f.stand_in(kLobbyStop, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kLobby);
            return note("stop"), 0u;
        });
        f.stand_in(kEventsSlot, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, 0x830BECu);
            return note("close"), 0u;
        });
        f.stand_in(0x454200, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, kLobby);
            return note("end"), 0u;
        });
        f.stand_in(0x4946E0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(c.ecx, 0x83612Cu);
            EXPECT_EQ(x.u8(0x7D68D1), 1u) << "the finish byte before the shutdown";
            return note("shutdown"), shutdown;
        });
        f.stand_in(0x48F5F0, 4, [this](TranslatedFixture&, const PcRaceCall&) { return action; });
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
        f.stand_in(0x443040, 0, [this](TranslatedFixture&, const PcRaceCall&) { return top; });
        f.stand_in(0x442EC0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return note("below"), below; });
        f.stand_in(0x441300, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            return note("overlay " + std::to_string(c.args[0])), 0u;
        });
        f.stand_in(0x444B20, 12, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(std::vector<std::uint32_t>(c.args, c.args + 3), (std::vector<std::uint32_t>{1, 1, 1}));
            return note("runtime reset"), 0u;
        });
        f.stand_in(0x450230, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return note("race over " + std::to_string(c.args[0])), 0u;
        });
        f.stand_in(0x43F8C0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            return note("mode " + std::to_string(c.args[0])), 0u;
        });
        f.stand_in(0x440930, 0, [this](TranslatedFixture&, const PcRaceCall&) { return note("pause"), 0u; });
        f.stand_in(0x4409C0, 0, [this](TranslatedFixture&, const PcRaceCall&) { return note("resume"), 0u; });
        // The list box's own opening.
        f.stand_in(0x48D570, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        // Both sets style the list box's caption themselves; the print of the
        // style's text leaves the set.
        f.stand_in(0x48EE80, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        // Texts, prints and the window.
        f.stand_in(0x465EB0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            looked_up.push_back(c.args[0]);
            const std::uint32_t id = c.args[0];
            put_str(text(id), empty_texts ? "" : id == 571 || id == 0 || id == 0x123 ? "E" + std::to_string(id) + " %d" : "T" + std::to_string(id));
            return text(id);
        });
        f.stand_in(0x5802DD, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            prints.push_back({c.args[0], 0, c.args[1], c.args[2]});
            std::string fmt = str(c.args[1]), arg = str(c.args[2]), out;
            const std::size_t at = fmt.find("%s");
            out = at == std::string::npos ? fmt : fmt.substr(0, at) + arg + fmt.substr(at + 2);
            put_str(c.args[0], out);
            return static_cast<std::uint32_t>(out.size());
        });
        f.stand_in(0x580265, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const std::int32_t n = static_cast<std::int32_t>(x.u32(c.args[3]));
            prints.push_back({c.args[0], c.args[1], c.args[2], static_cast<std::uint32_t>(n)});
            std::string fmt = str(c.args[2]);
            const std::size_t at = fmt.find("%d");
            if (at != std::string::npos) fmt = fmt.substr(0, at) + std::to_string(n) + fmt.substr(at + 2);
            // A text as long as the buffer: the count bounds it, no NUL written.
            if (fmt == "E0 1") fmt = std::string(2000, 'x');
            for (std::uint32_t i = 0; i < c.args[1] && i < fmt.size(); ++i) x.put8(c.args[0] + i, fmt[i]);
            if (fmt.size() < c.args[1]) x.put8(c.args[0] + static_cast<std::uint32_t>(fmt.size()), 0);
            return fmt.size() > c.args[1] ? 0xFFFFFFFFu : static_cast<std::uint32_t>(fmt.size());
        });
        f.stand_in(0x48D0C0, 36, [this](TranslatedFixture&, const PcRaceCall& c) {
            opened.assign(c.args, c.args + 9);
            title_text = str(c.args[0]), body_text = str(c.args[1]);
            body_last = body_text.size() == 1023 ? f.u8(c.args[1] + 1023) : 0xEE;
            return 0u;
        });
        f.stand_in(0x48CBC0, 4, [this](TranslatedFixture&, const PcRaceCall& c) { return prompt = c.args[0], 0u; });
        f.stand_in(0x48CEF0, 8, [this](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 1u);
            EXPECT_EQ(c.args[1], 0u);
            return note("refit"), 0u;
        });
    }
    void dialog() {
        f.put32(kDialog, kDialogVtable);
        f.put32(kDialog + 0x4D4, kCaptionVtable);
        f.put32(kWindow, kWindowVtable);
        f.put32(kDialog + 4, 0x77);
    }
    void role(std::uint32_t r) { f.put32(0x659944, r); }
    // A current lobby (in a room or not) with one listener, and a guest
    // lobby with its own, or none.
    void lobbies(bool current, bool in_room, bool guest) {
        f.put32(0x7D68AC, current ? kLobby : 0);
        f.put32(0x7D68B0, guest ? kGuest : 0);
        f.put32(kLobby, kLobbyVtable);
        f.put8(kLobby + 5, in_room ? 1 : 0);
        f.put32(kLobby + 12, kListener);
        f.put32(kLobby + 0x14, 0);
        f.put32(kListener, kListenerVtable);
        f.put32(kGuest + 12, kGuestListener);
        f.put32(kGuestListener, kListenerVtable);
    }
    void clear() { opened.clear(), looked_up.clear(), order.clear(), prints.clear(), prompt = 0; }
    // An open's bytes at other values, so each write shows: the list box's
    // callback count, the window's input byte, dialog 70's byte.
    void before_open() {
        f.put32(kDialog + 0x4D0, 3);
        f.put8(kDialog + 0x1C05, 0);
        f.put8(kDialog + 0x1C10, 9);
    }
    // An open's difference but for the caption, which takes its style from
    // a format whose constructor is a stand-in that leaves the guest stack's
    // bytes in it (so the caption's fields are not the row's to know), and
    // the text table the lookup's stand-in fills.
    test_support::GuestDiff open_diff() const {
        using test_support::without;
        return test_support::GuestDiff(
            f.memory, without(without(test_support::GuestRanges::writable(f.memory), kDialog + 0x4D4, 0x48C), kTexts, 0x10000));
    }
    // What an open writes there: the list box's callbacks cleared by the
    // widget's open, the window's input byte set; dialog 70's byte cleared.
    static test_support::GuestWrites open_writes(std::uint32_t key) {
        test_support::GuestWrites w;
        w.u32(kDialog + 0x4D0, 0).u8(kDialog + 0x1C05, 1);
        if (key == 70) w.u8(kDialog + 0x1C10, 0);
        return w;
    }
};

// Key, role word, play mode, tick key, error code: the body text, the
// pause, and whether the body was bounded-printed.
struct InitCase {
    std::uint32_t key, role, mode, tick, code;
    std::string body;
    bool pause;
};

// The same cases over the network set and over the bulk set, whose copies
// of these routines run the same bodies.
class LanNetDialogsSetsTest : public LanNetDialogsTest, public ::testing::WithParamInterface<NetSet> {
protected:
    LanNetDialogsSetsTest() : LanNetDialogsTest(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Sets, LanNetDialogsSetsTest, ::testing::Values(NetSet::network, NetSet::bulk), net_set_name);

TEST_P(LanNetDialogsSetsTest, EveryInitOpensItsWindowWithItsBodyAndPause) {
    for (const InitCase& t : std::vector<InitCase>{
             {65, 0, 3, 0, 0, "T824", true},
             {65, 0, 4, 0, 0, "T824", false},  // LAN play
             {70, 2, 4, 0, 0, "T630", false},
             {70, 1, 4, 0, 0, "T630", true},
             {70, 0, 4, 0, 0, "T630", false},
             {71, 1, 4, 0, 0, "T633", true},
             {71, 2, 4, 0, 0, "T633", false},
             {72, 1, 4, 0, 0, "T1058", false},
             {73, 1, 4, 60, 0, "T628", true},
             {73, 0, 4, 61, 0, "T629", false},
             {73, 0, 4, 0, 0, "T629", false},
             {74, 1, 4, 0, 571 | (3u << 16), "E571 3", false},
             {74, 0, 4, 0, 571 | (0xFFFDu << 16), "E571 -3", false},
             {74, 0, 4, 0, 571, "E571 %d", false},  // looked up as it stands
             {74, 0, 4, 0, 603, "T603", false},
             {74, 0, 4, 0, 0xFFFF, "T65535", false},  // the largest code taken as a text id
             {74, 0, 4, 0, 0x50123, "E291 5", false},
             {74, 1, 4, 0, 0xFFFE0123, "E291 -2", false},  // the number's high half signed
         }) {
        dialog();
        clear();
        role(t.role);
        f.put32(0x780258, t.mode);
        f.put32(0x98AB08, t.tick);
        f.put32(0x7D68CC, t.code);
        before_open();
        const std::uint32_t index = t.key == 65 ? 0 : t.key - 69;
        const std::uint32_t address = std::vector<std::uint32_t>{0x4EB1E0, 0x4EB310, 0x4EB5E0, 0x4EB910, 0x4EBA10, 0x4EBD50}[index];
        const auto label = ::testing::Message() << "key " << t.key << " role " << t.role << " code " << std::hex << t.code;
        const auto opening = open_diff();
        const auto r = f.run(address, kDialog, {});
        EXPECT_EQ(r.eax & 0xFF, 1u) << label;
        EXPECT_TRUE(opening.wrote(open_writes(t.key))) << label;
        ASSERT_EQ(opened.size(), 9u) << label;
        EXPECT_EQ(body_text, t.body) << label;
        EXPECT_EQ(title_text, t.key == 65 ? "T827" : "T618") << label;
        EXPECT_EQ(opened[2], 1u);
        EXPECT_EQ(opened[7], 17u);
        EXPECT_EQ(opened[8], 0u);
        if (t.key == 65) {
            EXPECT_EQ(std::vector<std::uint32_t>(opened.begin() + 3, opened.begin() + 7),
                      (std::vector<std::uint32_t>{0x42C80000, 0x43160000, 0x43DC0000, 0x42C80000}));
        } else {
            EXPECT_EQ(real(opened[3]), 10.0f + (t.key - 70)) << label;
            EXPECT_EQ(real(opened[6]), 90.0f + (t.key - 70)) << label;
        }
        EXPECT_EQ(str(prompt), "T528");
        const bool window_init = std::find(order.begin(), order.end(), "window init") != order.end();
        EXPECT_EQ(window_init, t.key != 65) << label;
        const bool paused = std::find(order.begin(), order.end(), "pause") != order.end();
        EXPECT_EQ(paused, t.pause) << label;
        // The pause comes after the refit.
        if (t.pause) { EXPECT_EQ(order.back(), "pause"); }
        if (t.key == 74 && t.code > 0xFFFF) {
            ASSERT_EQ(prints.size(), 1u);
            EXPECT_EQ(prints[0].count, 1023u);
        }
    }
}

// Dialog 70's body goes through the format twice: the looked-up text is
// itself the second format, with the string between the vtables.
TEST_P(LanNetDialogsSetsTest, DialogSeventyFormatsItsTextTwice) {
    dialog();
    f.stand_in(0x465EB0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
        put_str(text(c.args[0]), c.args[0] == 630 ? "lost %s" : "T");
        return text(c.args[0]);
    });
    before_open();
    const auto opening = open_diff();
    f.run(0x4EB310, kDialog, {});
    EXPECT_TRUE(opening.wrote(open_writes(70)));
    ASSERT_EQ(prints.size(), 2u);
    EXPECT_EQ(prints[1].format, prints[1].buffer);
    EXPECT_EQ(prints[1].number, 0x5CEC74u);
    EXPECT_EQ(body_text, "lost [x]");
}

// 65,536 formats text 0 with 1; a text longer than the buffer stops at its
// 1,023rd character with the terminator in the last byte.
TEST_P(LanNetDialogsSetsTest, DialogSeventyFourBoundsItsErrorText) {
    dialog();
    f.put32(0x7D68CC, 65536);
    before_open();
    const auto opening = open_diff();
    EXPECT_EQ(f.run(0x4EBD50, kDialog, {}).eax & 0xFF, 1u);
    EXPECT_TRUE(opening.wrote(open_writes(74))) << "the text bounded on the stack, nothing past it";
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0].number, 1u);
    EXPECT_EQ(str(prints[0].format), "E0 %d");
    EXPECT_EQ(body_text, std::string(1023, 'x'));
    EXPECT_EQ(body_last, 0u);
    EXPECT_EQ(looked_up[0], 0u);
}

TEST_P(LanNetDialogsSetsTest, EmptyTextsStillOpenEveryDialog) {
    empty_texts = true;
    for (const std::uint32_t address : {0x4EB1E0u, 0x4EB310u, 0x4EB5E0u, 0x4EB910u, 0x4EBA10u, 0x4EBD50u}) {
        dialog();
        clear();
        before_open();
        const auto opening = open_diff();
        EXPECT_EQ(f.run(address, kDialog, {}).eax & 0xFF, 1u) << std::hex << address;
        EXPECT_TRUE(opening.wrote(open_writes(address == 0x4EB310 ? 70 : 0))) << std::hex << address;
        EXPECT_EQ(body_text, "");
    }
}

TEST_P(LanNetDialogsSetsTest, TheTypeTests) {
    for (const auto& [address, key, answer] : std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>>{
             {0x4EB1C0, 67, 0}, {0x4EB1C0, 68, 1}, {0x4EB1C0, 69, 1}, {0x4EB1C0, 70, 0}, {0x4EB1C0, 0, 0},
             {0x4EB900, 0, 1}, {0x4EB900, 72, 1}, {0x4EB900, 83, 1},
             {0x4EBD40, 65, 1}, {0x4EBD40, 64, 0}, {0x4EBD40, 74, 0}}) {
        const auto asked = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(address, kDialog, {key});
        EXPECT_TRUE(asked.wrote(test_support::GuestWrites())) << std::hex << address << " " << std::dec << key;
        EXPECT_EQ(r.eax, answer) << std::hex << address << " " << std::dec << key;
        EXPECT_EQ(r.removed, 4u);
        if (address == 0x4EBD40) { EXPECT_EQ(r.ecx, key); }
    }
}

TEST_P(LanNetDialogsSetsTest, DialogSixtyFiveSuspendReleasesThePauseOutsideLanPlay) {
    for (const std::uint32_t mode : {4u, 0u}) {
        dialog();
        clear();
        f.put32(0x780258, mode);
        const auto aside = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4EB290, kDialog, {}).eax, 0x5151u);
        EXPECT_TRUE(aside.wrote(test_support::GuestWrites())) << mode << ": the resume and the window are stand-ins";
        EXPECT_EQ(order, (mode == 4 ? std::vector<std::string>{"window suspend"}
                                    : std::vector<std::string>{"resume", "window suspend"}));
    }
}

TEST_P(LanNetDialogsSetsTest, TheDeletingDestructorsStoreTheirVtableAndFreeOnBitZero) {
    f.stand_in(0x48E490, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(0x48E440, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(0x48F4D0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(0x465250, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.stand_in(0x5801A7, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.image32(kCaptionVtable, {0, kCaptionInit, 0, 0, kWindowSuspend});
    const std::uint32_t deleting[6] = {0x4EB2C0, 0x4EB3F0, 0x4EB710, 0x4EB9C0, 0x4EBB50, 0x4EBE40};
    // The window's four text widgets (+0x48, +0x4D4, +0x960, +0xDEC).
    const std::uint32_t texts[4] = {kWindow + 0x48, kWindow + 0x4D4, kWindow + 0x960, kWindow + 0xDEC};
    for (std::uint32_t i = 0; i < 6; ++i) {
        for (const std::uint32_t flags : {0u, 1u}) {
            dialog();
            for (const std::uint32_t t : texts) f.put32(t, 0x5C18A0);
            f.calls.clear();
            const auto destroyed = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(deleting[i], kDialog, {flags});
            // The list box, its caption, the window and the window's text
            // widgets each down their class tree: in the network set, whose
            // widget base destructor is a stand-in, to the list box's, the
            // placed widget's and the window's own classes; in the bulk set,
            // which holds that destructor, to the widget base's class each.
            const bool bulk = GetParam() == NetSet::bulk;
            test_support::GuestWrites w;
            w.u32(kDialog, bulk ? 0x5C18C8 : 0x5C1868).u32(kDialog + 0x4D4, bulk ? 0x5C18C8 : 0x5C1888);
            w.u32(kWindow, bulk ? 0x5C18C8 : 0x5C1838);
            for (const std::uint32_t t : texts) w.u32(t, bulk ? 0x5C18C8 : 0x5C1888);
            EXPECT_TRUE(destroyed.wrote(w)) << kKeys[i] << " " << flags;
            EXPECT_EQ(r.eax, kDialog) << kKeys[i];
            EXPECT_EQ(r.removed, 4u);
            EXPECT_EQ(f.calls_to(0x5801A7).size(), flags) << kKeys[i];
            // The bulk set holds the window's own destructor, which runs in
            // the set after the list box's and leaves the window's class.
            EXPECT_EQ(f.u32(kDialog), GetParam() == NetSet::bulk ? 0x5C18C8u : 0x5C1868u)
                << "the list box's vtable, then the window's";
        }
    }
}

// Until the accept every control returns 0 and leaves the session alone;
// dialog 65 closes on it.
TEST_P(LanNetDialogsSetsTest, EveryControlWaitsForTheAccept) {
    role(2);
    f.put32(kOwner + 536, 2);
    lobbies(true, true, true);
    for (const std::uint32_t address : {0x4EB270u, 0x4EB410u, 0x4EB730u, 0x4EBB70u, 0x4EBE60u}) {
        for (const std::uint32_t a : {1u, 2u, 4u, 12u}) {
            dialog();
            clear();
            action = a;
            const auto waits = test_support::GuestDiff::writable(f.memory);
            EXPECT_EQ(f.run(address, kDialog, {}).eax, 0u) << std::hex << address;
            EXPECT_EQ(order, std::vector<std::string>{"window control"});
            EXPECT_TRUE(waits.wrote(test_support::GuestWrites())) << std::hex << address << std::dec << " " << a;
        }
    }
    dialog();
    action = 0;
    EXPECT_EQ(f.run(0x4EB270, kDialog, {}).eax, 2u);
}

// Control, role, runtime word, lobbies (current, in a room, guest), leave
// byte, shutdown answer, top and below keys: the result, the follow-up word,
// the finish and leave bytes, and the calls in order.
struct ControlCase {
    std::uint32_t address, role, state;
    bool current, in_room, guest;
    std::uint8_t leave;
    std::uint32_t shutdown, top, below;
    std::uint32_t result, follow;
    std::uint8_t finish, leave_after;
    std::vector<std::string> calls;
};

TEST_P(LanNetDialogsSetsTest, TheControlsOnTheAccept) {
    // The session close of a lobby in a room ends it once itself.
    const std::vector<std::string> torn = {"window control", "reset guest", "reset lobby", "end", "close",
                                           "end", "stop", "shutdown"};
    const auto with = [](std::vector<std::string> v, std::vector<std::string> more) {
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    const std::vector<std::string> closes = {"window control", "overlay 22", "overlay 30", "overlay 29", "overlay 31"};
    const std::vector<std::string> hosted = {"window control", "reset guest", "reset lobby", "runtime reset",
                                             "race over 7", "mode 34", "resume"};
    for (const ControlCase& t : std::vector<ControlCase>{
             // No session: 2, nothing touched.
             {0x4EB410, 0, 2, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             {0x4EB730, 0, 2, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             {0x4EBB70, 0, 2, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             {0x4EBE60, 0, 2, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             // A guest with the runtime word at 3 (or not 2).
             {0x4EB410, 2, 3, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             {0x4EB730, 2, 1, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             {0x4EBE60, 2, 3, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, closes},
             // The teardown and the return screen over the rooms and the host list.
             {0x4EB410, 2, 2, true, true, true, 0, 0, 12, 7, 3, 8, 0, 0, with(torn, {"below"})},
             {0x4EB730, 2, 2, true, true, true, 0, 0, 11, 7, 3, 6, 0, 0, with(torn, {"below"})},
             {0x4EBB70, 2, 2, true, true, true, 0, 0, 13, 7, 3, 8, 0, 0, with(torn, {"below"})},
             {0x4EBE60, 2, 2, true, true, true, 0, 0, 13, 7, 3, 6, 0, 0, with(with(closes, {torn.begin() + 1, torn.end()}), {"below"})},
             // The network menu 7 on top: 6 from 71 and 74, itself from 70 and 73.
             {0x4EB730, 2, 2, true, true, true, 0, 0, 7, 1, 3, 6, 0, 0, with(torn, {"below"})},
             {0x4EB410, 2, 2, true, true, true, 0, 0, 7, 1, 3, 7, 0, 0, with(torn, {"below"})},
             {0x4EBB70, 2, 2, true, true, true, 0, 0, 7, 1, 3, 7, 0, 0, with(torn, {"below"})},
             // The licence chooser over a room, over something else; an empty stack; key 0.
             {0x4EB730, 2, 2, true, true, true, 0, 0, 21, 12, 3, 6, 0, 0, with(torn, {"below"})},
             {0x4EBB70, 2, 2, true, true, true, 0, 0, 21, 13, 3, 8, 0, 0, with(torn, {"below"})},
             {0x4EBB70, 2, 2, true, true, true, 0, 0, 21, 1, 3, 21, 0, 0, with(torn, {"below"})},
             {0x4EB730, 2, 2, true, true, true, 0, 0, 83, 1, 3, 83, 0, 0, with(torn, {"below"})},
             {0x4EB730, 2, 2, true, true, true, 0, 0, 0, 1, 3, 0, 0, 0, torn},
             // A refused shutdown: 2, the finish byte left up, no return screen.
             {0x4EB410, 2, 2, true, true, true, 0, 1, 12, 7, 2, 0x77, 1, 0, torn},
             {0x4EBE60, 2, 2, true, true, true, 0, 0x100, 12, 7, 3, 6, 0, 0, with(with(closes, {torn.begin() + 1, torn.end()}), {"below"})},
             // No current lobby: dialog 70 clears the leave byte, 73 keeps it.
             {0x4EB410, 2, 2, false, false, true, 1, 0, 12, 7, 3, 8, 0, 0, {"window control", "reset guest", "shutdown", "below"}},
             {0x4EBB70, 2, 2, false, false, true, 1, 0, 12, 7, 3, 8, 0, 1, {"window control", "reset guest", "shutdown", "below"}},
             // Dialog 74 with the current lobby out of a room: no guest lobby reset.
             {0x4EBE60, 2, 2, true, false, true, 0, 0, 12, 7, 3, 6, 0, 0,
              with(closes, {"reset lobby", "close", "end", "stop", "shutdown", "below"})},
             {0x4EBE60, 2, 2, false, false, true, 0, 0, 12, 7, 3, 6, 0, 0, with(closes, {"shutdown", "below"})},
             // The host in a room ends the race once; a set leave byte, no
             // lobby or a lobby out of a room only closes.
             {0x4EB410, 1, 2, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 1, hosted},
             {0x4EB730, 1, 2, true, true, false, 0, 0, 12, 83, 2, 0x77, 5, 1,
              {"window control", "reset lobby", "runtime reset", "race over 7", "mode 34", "resume"}},
             {0x4EBB70, 1, 2, true, true, true, 1, 0, 12, 83, 2, 0x77, 5, 1, {"window control"}},
             {0x4EBB70, 1, 2, false, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             {0x4EB410, 1, 2, true, false, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
             {0x4EBE60, 1, 2, true, true, true, 0, 0, 12, 83, 2, 0x77, 5, 0, {"window control"}},
         }) {
        dialog();
        clear();
        action = 0;
        role(t.role);
        f.put32(kOwner + 536, t.state);
        lobbies(t.current, t.in_room, t.guest);
        f.put8(0x7D68D2, t.leave);
        f.put8(0x7D68D1, 5);
        shutdown = t.shutdown, top = t.top, below = t.below;
        const auto label = ::testing::Message() << std::hex << t.address << std::dec << " role " << t.role << " top "
                                                << t.top << " below " << t.below;
        const auto accepted = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(t.address, kDialog, {}).eax, t.result) << label;
        // The follow-up word and the two bytes where the case moves them;
        // the teardown's callees are stand-ins.
        test_support::GuestWrites moved;
        if (t.follow != 0x77) moved.u32(kDialog + 4, t.follow);
        if (t.finish != 5) moved.u8(0x7D68D1, t.finish);
        if (t.leave_after != t.leave) moved.u8(0x7D68D2, t.leave_after);
        EXPECT_TRUE(accepted.wrote(moved)) << label;
        EXPECT_EQ(order, t.calls) << label;
    }
}

// The return-screen choices run alone answer the key below the top.
TEST_P(LanNetDialogsSetsTest, TheReturnScreenChoicesAnswerTheKeyBelow) {
    for (const auto& [address, t, b, follow, answer] :
         std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>>{
             {0x4EB6A0, 8, 6, 6, 6}, {0x4EBAF0, 8, 6, 8, 6}, {0x4EBAF0, 11, 8, 8, 8}, {0x4EB6A0, 0, 9, 0, 0},
             {0x4EB6A0, 10, 9, 10, 9}}) {
        dialog();
        f.put8(0x7D68D1, 1);
        top = t, below = b;
        const auto chosen = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(address, kDialog, {}).eax, answer);
        EXPECT_TRUE(chosen.wrote(test_support::GuestWrites().u32(kDialog + 4, follow).u8(0x7D68D1, 0)))
            << std::hex << address << std::dec << " " << t;
    }
}

// One dialog's run outside a test body: the fixture over one set.
class DialogRun : public LanNetDialogsTest {
public:
    explicit DialogRun(NetSet set) : LanNetDialogsTest(set) {
        SetUp();
        // The teardown's callees outside both sets.
        for (const std::uint32_t a : {0x48E490u, 0x48E440u, 0x48F4D0u, 0x465250u, 0x5801A7u})
            f.stand_in(a, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        f.image32(kCaptionVtable, {0, kCaptionInit, 0, 0, kWindowSuspend});
    }
    void TestBody() override {}
    // The dialog's bytes, the globals its controls write, the calls in order
    // and its prints. The caption's widget is left out: its format, which
    // the bulk set holds and the network set leaves to the stand-in, writes
    // its fields in the bulk run only.
    std::vector<std::uint32_t> state() const {
        std::vector<std::uint32_t> v;
        for (std::uint32_t a = kDialog; a < kDialog + 0x1C20; a += 4)
            if (a < kDialog + 0x4D4 || a >= kWindow) v.push_back(f.u32(a));
        for (const std::uint32_t a : {0x7D68ACu, 0x7D68B0u, 0x7D68D0u, 0x7D68D4u, kOwner + 536, kLobby + 0x14})
            v.push_back(f.u32(a));
        for (const std::string& n : order) v.push_back(static_cast<std::uint32_t>(std::hash<std::string>{}(n)));
        for (const Print& p : prints) v.insert(v.end(), {p.count, p.number});
        v.push_back(static_cast<std::uint32_t>(std::hash<std::string>{}(body_text + "|" + title_text)));
        return v;
    }
    std::uint32_t run(std::uint32_t x86, std::vector<std::uint32_t> args = {}) { return f.run(x86, kDialog, args).eax; }
    void script(std::uint32_t key, std::uint32_t frame) {
        // A guest in a room: the accept on frame 100 tears the session down.
        role(2);
        f.put32(kOwner + 536, 2);
        lobbies(true, true, true);
        f.put8(0x7D68D1, 5);
        f.put32(0x7D68CC, key == 74 ? 0x50123u : 0);
        action = frame == 100 ? 0 : std::vector<std::uint32_t>{12, 1, 2, 4, 12}[frame % 5];
    }
    std::size_t frees() const { return f.calls_to(0x5801A7).size(); }
    using LanNetDialogsTest::clear;
    using LanNetDialogsTest::dialog;
};

// Each dialog built as its class leaves it, opened, 120 frames of scripted
// input through its control, put aside where it has its own suspend, and
// deleted with flags 1, by the bulk set and by the network set side by side:
// the same bytes, globals, calls and prints after every step. The delete's
// window teardown is the bulk set's own routine (the network set leaves it),
// so the delete is compared by its answer and its one release.
TEST(LanNetDialogsSideBySide, TheBulkSetGivesTheNetworkSetsBytesFrameByFrame) {
    const struct {
        std::uint32_t key, init, control, suspend, deleting;
    } dialogs[] = {{65, 0x4EB1E0, 0x4EB270, 0x4EB290, 0x4EB2C0}, {70, 0x4EB310, 0x4EB410, 0, 0x4EB3F0},
                   {71, 0x4EB5E0, 0x4EB730, 0, 0x4EB710},         {72, 0x4EB910, 0, 0, 0x4EB9C0},
                   {73, 0x4EBA10, 0x4EBB70, 0, 0x4EBB50},         {74, 0x4EBD50, 0x4EBE60, 0, 0x4EBE40}};
    for (const auto& d : dialogs) {
        DialogRun network(NetSet::network), bulk(NetSet::bulk);
        for (DialogRun* r : {&network, &bulk}) r->dialog(), r->clear(), r->script(d.key, 0);
        EXPECT_EQ(network.run(d.init), bulk.run(d.init)) << d.key;
        ASSERT_EQ(network.state(), bulk.state()) << d.key << " opened";
        std::uint32_t answers = 0;
        for (std::uint32_t frame = 0; frame < 120 && d.control != 0; ++frame) {
            for (DialogRun* r : {&network, &bulk}) r->clear(), r->script(d.key, frame);
            const std::uint32_t a = network.run(d.control);
            EXPECT_EQ(a, bulk.run(d.control)) << d.key << " frame " << frame;
            answers += a != 0;
            ASSERT_EQ(network.state(), bulk.state()) << d.key << " frame " << frame;
        }
        if (d.control != 0) { EXPECT_GE(answers, 1u) << d.key << ": the accept answers"; }
        if (d.suspend != 0) {
            EXPECT_EQ(network.run(d.suspend), bulk.run(d.suspend)) << d.key;
            EXPECT_EQ(network.state(), bulk.state()) << d.key << " put aside";
        }
        for (DialogRun* r : {&network, &bulk}) r->clear();
        EXPECT_EQ(network.run(d.deleting, {1}), bulk.run(d.deleting, {1})) << d.key;
        EXPECT_EQ(network.frees(), 1u) << d.key;
        EXPECT_EQ(bulk.frees(), 1u) << d.key;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
