// Two copies race over the one-host virtual LAN and the guest's network
// module stops at its faults before the guest finishes, as it stops for
// good once eight of its calls have failed. The stop ends the guest's
// network play, not its race: its race end still stamps its own finish,
// queues the finish record and answers the ending's questions over the
// race table as it heard it, with no fault of the race end's. The host
// never hears that finish; it races on and, the guest silent, removes it
// after 240 racing ticks. Run native, with one copy translated, and with
// both.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "install/exe_image.h"
#include "lan/lan_state.h"
#include "race/race_end.h"
#include "race_copies_rig.h"
#include "race_end/race_end_runner.h"
#include "support/synthetic_image.h"
#include "tests/race_end/lan_finish_fixture.h"
#include "tests/race_end/recording_fallbacks.h"

namespace {

using namespace velora::platform;
using namespace lan_test;

// The frames the race manager reports at the finish.
constexpr u32 kFrames = 4321;

// This copy's race end over its own race table through the race end's call
// hook: the own finish, then the goal test, the entry count and the own
// place, each to be answered without a fault. The goal test's and the
// count's answers, and the race end's fault text (empty when none).
struct Ending {
    u32 goal = 0, entries = 0;
    std::string fault;
};

Ending race_end(u32 own) {
    velora::test_support::RecordingFallbacks fallbacks;
    fallbacks.manager[velora::test_support::lan_finish::kFrameCount] = kFrames;
    Ending out;
    const bool ok = run_end(context(), [&](PcRaceContext& race) {
        auto ask = [&race](u32 address, std::vector<u32> args = {}) {
            PcRaceCall call;
            call.address = address;
            for (u32 a : args) call.args[call.count++] = a;
            return race.service(call);
        };
        ask(0x457940);
        out.goal = ask(0x456D70);
        out.entries = ask(0x456E10);
        ask(0x45A0B0, {own});
    });
    if (!ok) {
        NativeRaceEnd& end = native_race_end(context());
        out.fault = end.fault_text;
        end.fault_latched = false;
    }
    return out;
}

TEST(LanChild, StoppedRaceHost) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    Copy c(true);
    ASSERT_TRUE(c.until(15.0, [&] {
        return c.m.u32(c.session + 20) == 2 && c.m.u32(player_at_index(c, 1) + 8) == 2;
    })) << "no join";
    const u32 guest = player_at_index(c, 1);
    c.until(1.0, [] { return false; });
    ASSERT_TRUE(invoke(0x4F50D0, 0).first);
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(5.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    start_racing(c, c.m.u16(guest));
    if (HasFatalFailure()) return;
    const u32 entry = entry_at(c.m.u32(entry_at(0) + 4) == c.m.u16(guest) ? 0 : 1);
    // The guest races, stops and falls silent: it is removed after 240
    // racing ticks without its finish ever arriving.
    u32 ticks = 0;
    ASSERT_TRUE(c.until(40.0, [&] {
        ++ticks;
        return c.m.u32(c.session + 20) == 1;
    })) << c.dump();
    EXPECT_GE(ticks, 240u);
    EXPECT_EQ(c.m.u8(entry + 88), 0u) << "no finish heard";
    EXPECT_EQ(native_network_stats().faults, 0u) << native_network_stats().last_fault;
}

TEST(LanChild, StoppedRaceGuest) {
    if (!in_child()) GTEST_SKIP() << "runs in a child";
    if (!exe_image_loaded()) {
        velora::test_support::SyntheticImage image;
        std::string error;
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
    }
    std::string error;
    ASSERT_TRUE(velora::test_support::lan_finish::course_world(context(), error)) << error;
    Copy c(false, true);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kOwn + 8) == 2 && c.m.u8(c.session + 6) == 1; })) << "no accept";
    c.m.put32(kLanFlags, 2);
    ASSERT_TRUE(c.until(15.0, [&] { return c.m.u32(kLanFlags) == 4; })) << "no race begun";
    start_racing(c, 4);
    if (HasFatalFailure()) return;
    u32 steps = 0;
    ASSERT_TRUE(c.until(15.0, [&] { return ++steps >= 100; }));
    const u32 own = c.m.u8(0x7DD138);
    const u32 host_entry = entry_at(1 - own);
    ASSERT_EQ(c.m.u32(host_entry + 4), 4u) << c.dump();
    // The module stops: no frame of it runs any more.
    native_network_stats().faults = lan::kFaultLimit;
    EXPECT_FALSE(native_network_mapped());
    EXPECT_FALSE(c.tick());
    const u32 clock = c.m.u32(kRaceFrame);
    const Ending e = race_end(own);
    EXPECT_EQ(e.fault, "");
    // The own entry finished at this copy's clock, its time the frames and
    // the goal countdown (no goal stamp heard: none); the host still races.
    const u32 mine = entry_at(own);
    EXPECT_EQ(c.m.u8(mine + 88), 1u);
    for (u32 o : {36u, 40u, 84u}) EXPECT_EQ(c.m.u32(mine + o), clock) << o;
    EXPECT_EQ(c.m.u32(mine + 60), kFrames);
    EXPECT_EQ(e.entries, 2u);
    EXPECT_EQ(e.goal & 0xFF, 0u) << "the host has not finished";
    // The finish record is queued for the host (type 29, the low length
    // bits kept) and never sent: the stopped module sends nothing.
    const u32 host = kSecond;
    const u32 length = c.m.u32(host + 664 + 8);
    ASSERT_GT(length, 2u);
    EXPECT_EQ(c.m.u8(c.m.u32(host + 664 + 4) + 2) & 0x1F, 29u);
    // Alive, silent, while the host gives it up; nothing leaves meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    EXPECT_EQ(c.m.u32(host + 664 + 8), length);
}

// Native, each copy translated in turn, and both.
TEST(LanFresh, TheRaceEndGoesOnWhenAGuestsNetworkModuleStops) {
    const std::vector<std::string> all = {"VLR_NET_TR=all"}, none = {};
    const struct {
        const char* what;
        bool host_translated, guest_translated;
    } rows[] = {
        {"native", false, false},
        {"the host translated", true, false},
        {"the guest translated", false, true},
        {"both translated", true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        VlanDir dir;
        run_two_copies(dir, {"StoppedRaceHost", "10.0.0.2", row.host_translated ? all : none},
                       {"StoppedRaceGuest", "10.0.0.3", row.guest_translated ? all : none}, 90000);
    }
}

}  // namespace
