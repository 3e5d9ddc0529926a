// The LAN race options screen (kind 26) built by the network module's screen
// factory and driven through its five slots with the player's buttons:
// browsing, a value changed, the ready position, applying (the ten race
// option indices stored and converted by the LAN row, the lobby handed
// over) and cancelling.
#include <cstring>

#include "../../lan/lan_rig.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_text.h"
#include "support/guest_ranges.h"
#include "support/lan_options_constants.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
using test_support::option_text;

constexpr u32 kIndices = 0x8360D8, kConfiguration = 0x77FFEC, kNoTextFrom = 2000;

// The installation's texts: "T<id>" for the ids below 2000.
platform::FrontendTextTable& option_texts() {
    static platform::FrontendTextTable t = [] {
        std::vector<std::uint8_t> file(8 + 4 * (kNoTextFrom + 1), 0);
        for (u32 i = 0; i < kNoTextFrom; ++i) {
            const u32 at = static_cast<u32>(file.size());
            std::memcpy(file.data() + 8 + 4 * i, &at, 4);
            for (char ch : "T" + std::to_string(i)) file.push_back(static_cast<std::uint8_t>(ch)), file.push_back(0);
            file.push_back(0), file.push_back(0);
        }
        platform::FrontendTextTable table;
        table.parse(file.data(), file.size());
        return table;
    }();
    return t;
}

struct OptionsDrive {
    platform::lan::State& s = lan_test::started();
    platform::PcRaceMemory& m = s.memory;
    platform::NativeRuntimeContext& c = lan_test::context();
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    const u32 kAccept = platform::frontend_action_button_bit(0), kCancel = platform::frontend_action_button_bit(1);
    const u32 kRight = platform::frontend_action_button_bit(5);
    OptionsDrive() {
        c.session.effect = {nullptr, [](void*, std::uint32_t) { return true; }};
        c.frontend.font_pack = &fonts;
        c.session.text_table = &option_texts();
    }
    ~OptionsDrive() {
        c.frontend.font_pack = nullptr;
        c.session.text_table = nullptr;
        c.session.effect = {};
        c.frontend.event.input.buttons = 0;
    }
    u32 slot(u32 screen, u32 offset) {
        u32 out = 0xCDCDCDCD;
        EXPECT_EQ(platform::native_network_screen_slot(c, screen, offset, out), 1u)
            << offset << ": " << platform::native_network_stats().last_fault;
        return out;
    }
    // One frame with the buttons held: control, then display.
    u32 press(u32 screen, u32 buttons) {
        c.frontend.event.input.buttons = buttons;
        const u32 r = slot(screen, 8);
        slot(screen, 12);
        c.frontend.event.input.buttons = 0;
        return r;
    }
    std::string label(u32 screen, u32 row) {
        std::string t;
        for (u32 a = screen + 0xAA0 + 140 * row + 36; m.u8(a) != 0 && t.size() < 100; ++a) t.push_back(static_cast<char>(m.u8(a)));
        return t;
    }
    u32 open() {
        const u32 screen = platform::native_network_screen_create(c, 0x442410);
        EXPECT_NE(screen, 0u) << platform::native_network_stats().last_fault;
        if (screen == 0) return 0;
        EXPECT_EQ(m.u32(screen), 0x5C1C48u);
        EXPECT_EQ(m.u32(screen + 8), 26u);
        EXPECT_EQ(slot(screen, 4) & 0xFF, 1u);
        for (u32 frame = 0; frame < 40; ++frame) EXPECT_EQ(press(screen, 0), 0u);
        return screen;
    }
};

TEST(LanRaceOptionsModule, KindTwentySixShowsItsRowsAndIsFreed) {
    OptionsDrive d;
    for (u32 i = 0; i < 10; ++i) d.m.put32(kIndices + 4 * i, 1);
    const u32 screen = d.open();
    ASSERT_NE(screen, 0u);
    EXPECT_EQ(d.m.u8(screen + 0x22CD), 0u) << "not leaving";
    EXPECT_EQ(d.label(screen, 1), "T" + std::to_string(option_text(1, 1))) << "list 1 on its stored index";
    EXPECT_EQ(d.label(screen, 4), "T282") << "option 4's stored 1 is no value of list 4: entry 0";
    EXPECT_EQ(d.m.u32(0x68A670), 5u) << "the opening token";
    d.slot(screen, 16);
    d.slot(screen, 0);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

TEST(LanRaceOptionsModule, ThePlayerAppliesTheOptions) {
    OptionsDrive d;
    for (u32 i = 0; i < 10; ++i) d.m.put32(kIndices + 4 * i, 0);
    for (u32 i = 0; i < 14; ++i) d.m.put32(kConfiguration + 4 * i, 0x55);
    const u32 screen = d.open();
    ASSERT_NE(screen, 0u);
    d.m.put32(screen + 0x34, 0);
    EXPECT_EQ(d.press(screen, d.kRight), 0u);
    EXPECT_EQ(d.label(screen, 0), "T" + std::to_string(option_text(0, 1))) << "list 0 on its next entry";
    EXPECT_EQ(d.press(screen, d.kAccept), 0u);
    EXPECT_EQ(d.m.u8(screen + 0x22CC), 1u) << "the ready position";
    EXPECT_EQ(d.m.u32(kIndices), 0u) << "nothing stored yet";
    EXPECT_EQ(d.press(screen, d.kAccept), 0u);
    EXPECT_EQ(d.m.u32(kIndices), 1u);
    EXPECT_EQ(d.m.u32(screen + 0x22D0), 4u);
    EXPECT_EQ(d.m.u32(kConfiguration), 1u) << "converted";
    EXPECT_EQ(d.m.u32(kConfiguration + 4), 0u) << "option 0's index 1: the first choice";
    EXPECT_EQ(d.m.u32(kConfiguration + 8), 0xFFFFFFFFu) << "option 1's index 0: any";
    EXPECT_EQ(d.m.u32(0x68A670), 7u) << "the closing token";
    // The runtime's mode word neither 0 nor 1: the lobby routines are handed
    // over to and do nothing.
    const u32 mode = d.m.u32(platform::lan::kOwnerWindow + 8);
    d.m.put32(platform::lan::kOwnerWindow + 8, 2);
    d.m.put32(0x7D68D8, 0);
    EXPECT_EQ(d.slot(screen, 8), 0u);
    EXPECT_EQ(d.m.u32(0x7D68D8), 22u) << "the lobby state once applied";
    EXPECT_EQ(d.slot(screen, 8), 0u) << "and on every later call";
    d.m.put32(platform::lan::kOwnerWindow + 8, mode);
    d.slot(screen, 0);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

TEST(LanRaceOptionsModule, CancelFinishesWithTwo) {
    OptionsDrive d;
    const u32 screen = d.open();
    ASSERT_NE(screen, 0u);
    for (u32 i = 0; i < 10; ++i) d.m.put32(kIndices + 4 * i, 0xAB);
    d.m.put32(screen + 0x22D0, 0);
    d.m.put8(screen + 0x22CD, 0);
    EXPECT_EQ(d.press(screen, d.kCancel), 0u);
    EXPECT_EQ(d.m.u8(screen + 0x22CD), 1u) << "leaving";
    // Once leaving, each control frame answers 2 and writes nothing: no
    // index stored, no token, nothing of the screen.
    for (u32 frame = 0; frame < 2; ++frame) {
        const auto diff = test_support::GuestDiff::writable(d.m);
        EXPECT_EQ(d.slot(screen, 8), 2u);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << frame;
    }
    d.slot(screen, 0);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

// The same flow with every callee the set holds translated as well (the
// option lists, the choice list's rows, the window and the caption).
TEST(LanRaceOptionsModule, ThePlayerAppliesTheOptionsWithEveryCalleeTranslated) {
    const auto r = lan_test::child("LanRaceOptionsModule.ThePlayerAppliesTheOptions", {"VLR_NET_TR=all"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
