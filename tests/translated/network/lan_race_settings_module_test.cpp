// The LAN race settings screen (kind 25) and the player menu (kind 34) built
// by the network module's screen factory and driven through their five
// slots over a host's and a guest's room; a group byte another copy sent
// that names no text; and the menu items' and value bars' table through the
// native rows and, in a child whose VLR_NET_TR lists them, the translations.
#include <bit>
#include <cstdio>
#include <cstring>
#include <set>

#include "../../lan/lan_rig.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "lan_twins_module.h"
#include "support/guest_ranges.h"
#include "support/lan_settings_harness.h"
#include "support/network_twin_cases.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;
using u32 = std::uint32_t;

constexpr u32 kRecord = 0x65A7A4, kPicked = 0x659940, kNoTextFrom = 2000;

// The installation's texts: "T<id>" for the ids below 2000.
platform::FrontendTextTable& settings_texts() {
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

struct ScreenDrive {
    platform::lan::State& s = lan_test::started();
    platform::PcRaceMemory& m = s.memory;
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    ScreenDrive() {
        lan_test::context().frontend.font_pack = &fonts;
        lan_test::context().session.text_table = &settings_texts();
    }
    ~ScreenDrive() {
        lan_test::context().frontend.font_pack = nullptr;
        lan_test::context().session.text_table = nullptr;
    }
    u32 slot(u32 screen, u32 offset) {
        u32 out = 0xCDCDCDCD;
        EXPECT_EQ(platform::native_network_screen_slot(lan_test::context(), screen, offset, out), 1u)
            << offset << ": " << platform::native_network_stats().last_fault;
        return out;
    }
    std::string label(u32 screen, u32 row) {
        std::string t;
        for (u32 a = screen + 1676 + 140 * row + 36; m.u8(a) != 0 && t.size() < 100; ++a) t.push_back(static_cast<char>(m.u8(a)));
        return t;
    }
};

TEST(LanRaceSettingsModule, KindTwentyFiveOverTheHostsAndTheGuestsRoom) {
    ScreenDrive d;
    for (const u32 room : {12u, 13u}) {
        SCOPED_TRACE(room);
        lan_test::owner_screens(d.m, {room});
        const u32 screen = platform::native_network_screen_create(lan_test::context(), 0x4423B0);
        ASSERT_NE(screen, 0u) << platform::native_network_stats().last_fault;
        EXPECT_EQ(d.m.u32(screen), 0x5CDF20u);
        EXPECT_EQ(d.m.u32(screen + 8), 25u);
        EXPECT_EQ(d.slot(screen, 4) & 0xFF, 1u);
        EXPECT_EQ(d.m.u8(screen + 8162), room == 12 ? 1u : 0u) << "the host flag";
        EXPECT_EQ(d.m.u8(screen + 8161), room == 12 ? 0u : 1u) << "the confirm flag";
        for (u32 frame = 0; frame < 60; ++frame) {
            EXPECT_EQ(d.slot(screen, 8), 0u);
            d.slot(screen, 12);
        }
        EXPECT_EQ(d.label(screen, 3), "T" + std::to_string(300 + 32 * 3 + d.m.u32(0x84B37C))) << "row 3's entry";
        d.slot(screen, 16);
        d.slot(screen, 0);
    }
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

// A guest's row 9 shows the host's group byte in view form, the word at
// 0x69BFB8 + 4w its text id: 9 names a text the installation lacks, and
// the label shows the empty text every frame; -3 reads row 8's first value
// word, text 0 here.
TEST(LanRaceSettingsModule, AGroupByteNamingNoTextShowsAnEmptyLabel) {
    ScreenDrive d;
    for (const int w : {9, -3, 2}) {
        SCOPED_TRACE(w);
        lan_test::owner_screens(d.m, {13});
        d.m.put8(kRecord + 7, static_cast<std::uint8_t>(w));
        d.m.put8(kRecord + 8, 0);
        const u32 screen = platform::native_network_screen_create(lan_test::context(), 0x4423B0);
        ASSERT_NE(screen, 0u) << platform::native_network_stats().last_fault;
        d.slot(screen, 4);
        for (u32 frame = 0; frame < 3; ++frame) d.slot(screen, 8), d.slot(screen, 12);
        EXPECT_EQ(static_cast<std::int32_t>(d.m.u32(0x84B394)), w) << "the value is kept";
        EXPECT_EQ(d.label(screen, 9), w == 2 ? "T902" : w == -3 ? "T0" : "");
        d.slot(screen, 0);
    }
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
    d.m.put8(kRecord + 7, 0);
}

TEST(LanRaceSettingsModule, KindThirtyFourOverTheRooms) {
    ScreenDrive d;
    for (const u32 room : {12u, 13u}) {
        SCOPED_TRACE(room);
        lan_test::owner_screens(d.m, {room});
        d.m.put32(kPicked, 2);
        const u32 screen = platform::native_network_screen_create(lan_test::context(), 0x442530);
        ASSERT_NE(screen, 0u) << platform::native_network_stats().last_fault;
        EXPECT_EQ(d.m.u32(screen + 8), 34u);
        EXPECT_EQ(d.slot(screen, 4) & 0xFF, 1u);
        for (u32 frame = 0; frame < 60; ++frame) {
            EXPECT_EQ(d.slot(screen, 8), 0u);
            d.slot(screen, 12);
        }
        d.slot(screen, 16);
        d.slot(screen, 0);
    }
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

// The flow of one copy, with the player's buttons: the host moves row 3
// right, accepts (the cursor goes to the confirm button) and accepts again,
// which publishes the settings record; a guest's accept only closes; the
// player menu's entry 1 posts text 1130 and hands over to the message box.
TEST(LanRaceSettingsModule, TheHostPublishesAndTheGuestOnlyCloses) {
    ScreenDrive d;
    platform::NativeRuntimeContext& c = lan_test::context();
    c.session.effect = {nullptr, [](void*, std::uint32_t) { return true; }};
    auto press = [&](u32 screen, u32 buttons) {
        c.frontend.event.input.buttons = buttons;
        const u32 r = d.slot(screen, 8);
        d.slot(screen, 12);
        c.frontend.event.input.buttons = 0;
        return r;
    };
    auto settle = [&](u32 screen, u32 window) {
        for (u32 i = 0; i < 200 && d.m.u8(screen + window + 0x12A4) != 0; ++i) press(screen, 0);
        EXPECT_EQ(d.m.u8(screen + window + 0x12A4), 0u) << "the window in place";
    };
    // The host, in its own session.
    d.m.put32(platform::lan::kSessionWord, 0x98A650);
    d.m.put8(0x98A650 + 7, 1);
    for (u32 i = 0; i < 40; ++i) d.m.put8(kRecord + i, 0);
    lan_test::owner_screens(d.m, {12});
    u32 screen = platform::native_network_screen_create(c, 0x4423B0);
    ASSERT_NE(screen, 0u) << platform::native_network_stats().last_fault;
    d.slot(screen, 4);
    settle(screen, 3360);
    d.m.put32(screen + 52, 3);
    EXPECT_EQ(press(screen, 0x2000), 0u);  // right
    EXPECT_EQ(d.label(screen, 3), "T" + std::to_string(300 + 32 * 3 + 1)) << "row 3 on its next entry";
    EXPECT_EQ(press(screen, 4), 0u);  // accept: to the confirm button
    EXPECT_EQ(d.m.u8(screen + 8161), 1u);
    EXPECT_EQ(d.m.u8(kRecord + 3), 0u) << "nothing published yet";
    EXPECT_EQ(press(screen, 4), 0u);  // accept again: published
    EXPECT_EQ(d.m.u8(kRecord + 3), 1u);
    EXPECT_EQ(d.m.u8(kRecord + 13), 3u) << "+13 follows +3";
    EXPECT_EQ(d.m.u32(0x7D68D8), 30u);
    EXPECT_EQ(press(screen, 0), 2u) << "closed";
    d.slot(screen, 0);
    // A guest's accept only closes.
    d.m.put32(platform::lan::kSessionWord, 0);
    lan_test::owner_screens(d.m, {13});
    screen = platform::native_network_screen_create(c, 0x4423B0);
    ASSERT_NE(screen, 0u);
    d.slot(screen, 4);
    settle(screen, 3360);
    d.m.put8(kRecord + 3, 4);
    EXPECT_EQ(press(screen, 0x2000), 0u);
    EXPECT_EQ(d.m.u32(0x84B37C), 4u) << "a guest's rows follow the record";
    EXPECT_EQ(press(screen, 4), 0u);
    EXPECT_EQ(d.m.u8(kRecord + 3), 4u);
    EXPECT_EQ(press(screen, 0), 2u);
    d.slot(screen, 0);
    // The player menu over the host's room, player row 1 picked.
    lan_test::owner_screens(d.m, {12});
    d.m.put32(kPicked, 1);
    const u32 menu = platform::native_network_screen_create(c, 0x442530);
    ASSERT_NE(menu, 0u);
    d.slot(menu, 4);
    settle(menu, 124);
    d.m.put32(menu + 60, 1);
    EXPECT_EQ(press(menu, 4), 4u);
    EXPECT_EQ(d.m.u32(menu + 4), 46u);
    std::string message;
    for (u32 a = 0x65D00C; d.m.u8(a) != 0 && message.size() < 16; ++a) message.push_back(static_cast<char>(d.m.u8(a)));
    EXPECT_EQ(message, "T1130");
    d.slot(menu, 0);
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
}

// Settings records and menus of patterned, all-ones and empty bytes, as the
// fuzz target feeds them: the screen raises nothing, the list routines
// come back.
TEST(LanSettingsHarness, RemoteSettingsAndMenusComeBack) {
    lan_test::with_image();
    test_support::LanSettingsHarness harness;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::uint32_t flags = 0; flags < 24; ++flags) {
        std::vector<std::uint8_t> in = {static_cast<std::uint8_t>(flags)};
        for (int i = 0; i < 200; ++i) in.push_back(static_cast<std::uint8_t>((i * 53 + flags * 29) % 256));
        inputs.push_back(in);
        std::vector<std::uint8_t> ones = {static_cast<std::uint8_t>(flags)};
        ones.resize(200, 0xFF);
        inputs.push_back(ones);
        inputs.push_back({static_cast<std::uint8_t>(flags)});
    }
    // The seed's menu: twelve entries under the largest count, the eleventh
    // leading back to the sixth.
    std::vector<std::uint8_t> loop(1 + 4 * 40, 0);
    loop.insert(loop.end(), {0x8C, 3, 1, 6});
    for (int i = 0; i < 12; ++i) loop.push_back(static_cast<std::uint8_t>(i == 10 ? 0x53 : 3));
    loop.push_back(5);
    inputs.push_back(loop);
    for (const std::vector<std::uint8_t>& in : inputs)
        EXPECT_TRUE(harness.run(in.data(), in.size())) << int(in[0]) << " size " << in.size() << ": " << harness.failure;
}

// ---- The menu items' and value bars' table through both bodies -------------

std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }

const std::vector<TwinCase>& item_cases() {
    static const std::vector<TwinCase> all = [] {
        std::vector<TwinCase> v;
        const u32 menu = twin(0x100), a = twin(0x200), b = twin(0x400);
        {
            TwinCase c{"an item built: its bar unlit and hidden", 0x4ED100, a, {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(a + 228, {1, 1}));
            // The UI resource at +20 as its constructor leaves a zeroed one.
            std::vector<std::uint8_t> resource(160, 0);
            EXPECT_TRUE(platform::title_ui_resource_construct_465160(resource.data(), resource.size()));
            c.expected.push_back(TwinBytes::raw(a + 20, resource));
            c.expected.push_back(TwinBytes::raw(a + 228, {0, 0}));
            c.result = a, c.mask = 0xFFFFFFFF;
            v.push_back(c);
        }
        {
            TwinCase c{"an empty head takes the item; count and selection stay", 0x4ED080, menu, {a}, {}, {}};
            c.placed.push_back(TwinBytes::words(menu, {3, 7, 0}));
            c.placed.push_back(TwinBytes::words(a + 372, {0xDEAD}));
            c.expected.push_back(TwinBytes::words(menu, {3, 7, a}));
            c.expected.push_back(TwinBytes::words(a + 372, {0}));
            v.push_back(c);
        }
        {
            TwinCase c{"an item chained after the last", 0x4ED080, menu, {b}, {}, {}};
            c.placed.push_back(TwinBytes::words(menu, {0, 1, a}));
            c.placed.push_back(TwinBytes::words(a + 372, {0}));
            c.placed.push_back(TwinBytes::words(b + 372, {0xBEEF}));
            c.expected.push_back(TwinBytes::words(a + 372, {b}));
            c.expected.push_back(TwinBytes::words(b + 372, {0}));
            c.expected.push_back(TwinBytes::words(menu, {0, 1, a}));
            v.push_back(c);
        }
        {
            TwinCase c{"a release clears the bar's bytes, the link stays", 0x4ED020, a, {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(a + 228, {1, 1}));
            c.placed.push_back(TwinBytes::words(a + 372, {b}));
            // The UI resource's reset drops its sprite handle (0 here).
            c.expected.push_back(TwinBytes::words(a + 20 + 8, {0xFFFFFFFFu}));
            c.expected.push_back(TwinBytes::raw(a + 228, {0, 0}));
            c.expected.push_back(TwinBytes::words(a + 372, {b}));
            v.push_back(c);
        }
        for (const u32 r : {0x51F560u, 0x51F570u}) {
            TwinCase c{r == 0x51F560 ? "a bar built" : "a bar released", r, a, {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(a + 48, {1, 1, 0x77}));
            c.expected.push_back(TwinBytes::raw(a + 48, {0, 0, 0x77}));
            v.push_back(c);
        }
        {
            TwinCase c{"a bar set up from f32 words loses its highlight",
                       0x51F580,
                       a,
                       {fbits(100.5f), fbits(-50.25f), 20, 12},
                       {},
                       {}};
            c.placed.push_back(TwinBytes::raw(a + 48, {0, 1}));
            // Placed at once: the mover's position and target, and its
            // moved byte.
            c.expected.push_back(TwinBytes::words(a, {fbits(100.5f), fbits(-50.25f)}));
            c.expected.push_back(TwinBytes::words(a + 12, {fbits(100.5f), fbits(-50.25f)}));
            c.expected.push_back(TwinBytes::raw(a + 36, {1}));
            c.expected.push_back(TwinBytes::words(a + 40, {20, 12}));
            c.expected.push_back(TwinBytes::raw(a + 48, {1, 0}));
            v.push_back(c);
        }
        {
            TwinCase c{"a bar highlighted: the low byte", 0x51F6A0, a, {0x1AB}, {}, {}};
            c.expected.push_back(TwinBytes::raw(a + 49, {0xAB}));
            c.result = 0xAB, c.mask = 0xFF;
            v.push_back(c);
        }
        {
            TwinCase c{"a hidden bar draws nothing and changes nothing", 0x51F5B0, a, {}, {}, {}};
            c.placed.push_back(TwinBytes::raw(a, std::vector<std::uint8_t>(52, 0)));
            c.expected.push_back(TwinBytes::raw(a, std::vector<std::uint8_t>(52, 0)));
            v.push_back(c);
        }
        return v;
    }();
    return all;
}

std::string item_addresses() {
    std::string out;
    std::set<u32> seen;
    for (const TwinCase& c : item_cases())
        if (seen.insert(c.routine).second) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%s%X", out.empty() ? "" : ",", c.routine);
            out += hex;
        }
    return out;
}

TEST(LanMenuItemTwins, TheNativeRowsAnswerTheTable) {
    for (const std::string& f : run_twins_on_module(item_cases(), false)) ADD_FAILURE() << f;
}

// Each case's whole guest difference through the module: the expected bytes
// that differ from what was placed are the call's writes, and nothing else
// in the module's memory changes (a kept field is stated by the bytes it
// keeps). Both bodies, so that a write the two share, which the table's
// compare of the expected bytes alone lets through, shows.
void items_write_only_their_expected_bytes() {
    platform::lan::State& s = lan_test::started();
    const u32 base = s.heap->alloc(test_support::kTwinScratchSize);
    ASSERT_NE(base, 0u);
    for (const TwinCase& c : item_cases()) {
        SCOPED_TRACE(c.name);
        for (u32 i = 0; i < test_support::kTwinScratchSize; ++i) s.memory.put8(base + i, 0);
        test_support::twin_place(c.placed, base, s.memory);
        test_support::GuestWrites writes;
        test_support::twin_changed_writes(c.expected, base, s.memory, writes);
        std::vector<u32> args;
        for (const u32 a : c.args) args.push_back(test_support::twin_resolve(a, base));
        const auto diff = test_support::GuestDiff::writable(s.memory);
        u32 out = 0;
        ASSERT_NE(platform::native_network_invoke(lan_test::context(), c.routine, test_support::twin_resolve(c.self, base),
                                                  args.data(), args.size(), out),
                  0u);
        EXPECT_TRUE(diff.wrote(writes));
    }
}

TEST(LanMenuItemTwins, EachNativeRowWritesOnlyItsExpectedBytes) { items_write_only_their_expected_bytes(); }

TEST(LanMenuItemTwinsChild, TheTranslationsAnswerTheTable) {
    if (!lan_test::in_child()) GTEST_SKIP() << "runs in a child";
    for (const std::string& f : run_twins_on_module(item_cases(), true)) ADD_FAILURE() << f;
    items_write_only_their_expected_bytes();
}

TEST(LanMenuItemTwins, TheTranslationsAnswerTheTableInAChild) {
    const auto r = lan_test::child("LanMenuItemTwinsChild.TheTranslationsAnswerTheTable", {"VLR_NET_TR=" + item_addresses()});
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
