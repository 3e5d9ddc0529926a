// The network game option screen made by its factory on a fresh network
// module over the synthetic image, then opened, driven and accepted through
// its class table twice: by the module (the network set's copies) and by
// the bulk set's copies over the same module's memory and call service,
// with the network set behind them for the option value widgets, which only
// it holds.
// Frame by frame the screen's bytes, the frontend choice bytes and the
// control's answer are the module's, and accept stores the same choice
// bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_screen_lists.h"
#include "screen_rig.h"
#include "support/lan_bulk_screens.h"
#include "tests/frontend/widget_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;

constexpr u32 kFactory = 0x4434C0, kClassTable = 0x59DABC, kScreenBytes = 0x2980;
constexpr u32 kChoices[] = {0x655B59, 0x655B5A, 0x830374, 0x830364, 0x83036D};

// Right, down, left and up over every row, nothing now and then; accept at
// the end.
u32 buttons(u32 f) {
    static constexpr u32 kCycle[] = {0x2000, 0x2000, 0, 0x800, 0x2000, 0x2000, 0x800, 0x2000, 0,
                                     0x800, 0x1000, 0x2000, 0x400, 0x1000, 0x2000, 0x2000, 0x400, 0x400};
    return f == 59 ? 0x1 : kCycle[f % std::size(kCycle)];
}

struct OptionRun {
    std::vector<std::vector<std::uint8_t>> frames;  // the screen's bytes, then the choice bytes
    std::vector<u32> answers;
    std::vector<std::uint8_t> stored;
    u32 screen = 0;
    std::string fault;
};

struct Rig : ScreenRig {
    velora::test_support::LanBulkScreens copies{context()};
    Rig() {
        screens.fonts = velora::widget_fixture::font_pack({0, 9});
    }

    u32 slot(bool bulk, u32 screen, u32 offset) {
        if (bulk) return copies.slot(screen, offset);
        u32 out = 0;
        native_network_screen_slot(context(), screen, offset, out);
        return out;
    }
    OptionRun run(bool bulk) {
        OptionRun r;
        for (u32 i = 0; i < 40; ++i) m.put8(0x65A7A4 + i, static_cast<std::uint8_t>(i == 16 || i == 17 ? 0xFF : 0));
        m.put8(0x655B59, 4), m.put8(0x655B5A, 1), m.put8(0x830374, 0), m.put8(0x830364, 2), m.put8(0x83036D, 0x55);
        velora::platform::FrontendInputSnapshot& pad = context().frontend.event.input;
        pad = {};
        r.screen = native_network_screen_create(context(), kFactory);
        if (r.screen == 0 || m.u32(r.screen) != kClassTable) {
            r.fault = "no screen: " + native_network_stats().last_fault;
            return r;
        }
        r.answers.push_back(slot(bulk, r.screen, 4) & 0xFF);
        for (u32 f = 0; f < 60; ++f) {
            velora::platform::native_frontend_lists(context()).glyphs.clear();
            velora::platform::native_frontend_lists(context()).images.clear();
            pad = {};
            pad.buttons = buttons(f);
            r.answers.push_back(slot(bulk, r.screen, 8));
            pad = {};
            slot(bulk, r.screen, 12);
            std::vector<std::uint8_t> bytes(m.at(r.screen, kScreenBytes, false), m.at(r.screen, kScreenBytes, false) + kScreenBytes);
            for (const u32 a : kChoices) bytes.push_back(m.u8(a));
            r.frames.push_back(std::move(bytes));
        }
        for (const u32 a : kChoices) r.stored.push_back(m.u8(a));
        slot(bulk, r.screen, 16);
        slot(false, r.screen, 0);
        if (native_network_stats().faults != 0) r.fault += "fault " + native_network_stats().last_fault;
        if (!copies.fault.empty()) r.fault += "fault " + copies.fault;
        return r;
    }
};

OptionRun fresh_run(bool bulk) {
    OptionRun r;
    {
        Rig rig;
        r = rig.run(bulk);
    }
    delete context_holder();
    context_holder() = new velora::platform::NativeRuntimeContext();
    return r;
}

TEST(LanBulkOptionScreen, TheBulkSetStoresTheModulesChoiceBytesFrameByFrame) {
    const OptionRun network = fresh_run(false);
    const OptionRun bulk = fresh_run(true);
    ASSERT_TRUE(network.fault.empty()) << network.fault;
    ASSERT_TRUE(bulk.fault.empty()) << bulk.fault;
    ASSERT_EQ(network.screen, bulk.screen);
    ASSERT_EQ(network.frames.size(), bulk.frames.size());
    EXPECT_EQ(network.answers, bulk.answers);
    std::size_t changes = 0;
    for (std::size_t f = 0; f < network.frames.size(); ++f) {
        if (f > 0) changes += network.frames[f] != network.frames[f - 1] ? 1 : 0;
        ASSERT_EQ(network.frames[f], bulk.frames[f]) << "frame " << f;
    }
    EXPECT_GE(changes, 10u) << "the pad moves the screen";
    EXPECT_EQ(network.answers.back(), 2u) << "accept ends the screen";
    EXPECT_EQ(network.stored, bulk.stored);
    EXPECT_NE(network.stored, (std::vector<std::uint8_t>{4, 1, 0, 2, 0x55})) << "accept stores the picks";
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
