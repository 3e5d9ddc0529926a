// The race end's entry points: mode callbacks, event callbacks, the bulk
// event runner and the status line.
#include <gtest/gtest.h>

#include "bridge/bytes.h"
#include "lan/lan_state.h"
#include "race_end/race_end_runner.h"
#include "translated/bulk/bulk_set.h"
#include "race_end_fixture.h"
#include "runtime/service_hole.h"

namespace {

using namespace velora::platform;
using velora::driving::service_hole_count;
using velora::test_support::RaceEndFixture;
using velora::test_support::RecordingFallbacks;
using velora::test_support::lines_with;

using Dispatch = RaceEndFixture;

void latch(NativeRaceEnd& end, std::uint32_t address, const std::string& text) {
    testing::internal::CaptureStderr();
    race_end_latch(end, address, text);
    testing::internal::GetCapturedStderr();
}

TEST_F(Dispatch, ActiveModes) {
    for (std::uint32_t mode = 0; mode < 40; ++mode) {
        const bool want = (mode >= 1 && mode <= 5) || (mode >= 7 && mode <= 12) || (mode >= 19 && mode <= 31) ||
                          (mode >= 33 && mode <= 36);
        EXPECT_EQ(native_race_end_mode_active(mode), want) << mode;
    }
    EXPECT_FALSE(native_race_end_mode_active(0xFFFFFFFF));
}

TEST_F(Dispatch, ModeCallbacksByKind) {
    RecordingFallbacks fb;
    fb.bulk = {{0x4B5000, 0}};
    struct Case {
        const char* name;
        std::uint32_t mode, callback;
        bool taken;
        std::uint32_t counted;
        const char* hole;  // the stand-in that ran, if any
        std::uint32_t variant = 0;
    };
    const Case cases[] = {
        {"empty routine outside the set", 6, 0x49A650, false, 0, nullptr},
        {"empty routine in the set", 7, 0x49A650, true, 0, nullptr},
        {"mode 9 control", 9, 0x48AE50, true, 1, nullptr},
        {"race close", 20, 0x49A4F0, true, 1, nullptr},
        {"race close again", 21, 0x49D2E0, true, 1, nullptr},
        {"mode 36 leave", 36, 0x4983D0, true, 1, nullptr},
        {"race-mode callback", 3, 0x49E830, true, 1, nullptr},
        {"translated", 2, 0x4B5000, true, 1, nullptr},
        {"translated in a LAN race", 2, 0x4B5000, true, 1, nullptr, 4},
        {"translated in the variant before it", 2, 0x4B5000, true, 1, nullptr, 3},
        {"translated in the variant after it", 2, 0x4B5000, true, 1, nullptr, 5},
        {"nothing at all", 2, 0x4B5010, false, 0, nullptr},
    };
    // The network set mapped, so that only the race variant decides
    // whether a bulk run is handed it.
    lan::map_state(context, lan::state(context));
    const TranslatedModule* network = lan_network_module(context);
    ASSERT_NE(network, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        context.frontend.event.race_variant = c.variant;
        const std::uint32_t modes = end().modes;
        const std::uint64_t holes = c.hole ? service_hole_count(c.hole, "native rewrite") : 0;
        fb.seen.clear();
        fb.bulk_next.clear();
        EXPECT_EQ(native_race_end_mode(context, c.mode, c.callback, NativeModePhase::enter), c.taken);
        EXPECT_EQ(end().modes - modes, c.counted);
        if (c.hole) { EXPECT_EQ(service_hole_count(c.hole, "native rewrite"), holes + 1); }
        const bool translated = c.callback == 0x4B5000;
        EXPECT_EQ(fb.seen.size(), translated ? 1u : 0u);
        if (translated) {
            ASSERT_EQ(fb.bulk_next.size(), 1u);
            EXPECT_EQ(fb.bulk_next[0], c.variant == 4 ? network : nullptr);
        }
    }
    EXPECT_FALSE(end().latched());
    // The race-mode enter routine started the sequence.
    EXPECT_EQ(velora::driving::Bytes::load32(end().block_83dae0.data() + 0x14), 1u);
}

TEST_F(Dispatch, TheFirstCallbackTakenMakesTheStateWithTheBookReset) {
    EXPECT_EQ(native_race_end_status(context), "race end: idle");
    EXPECT_FALSE(native_race_end_mode(context, 7, 0x4C9990, NativeModePhase::enter));  // not taken: nothing made
    EXPECT_EQ(context.race_end, nullptr);
    EXPECT_TRUE(native_race_end_mode(context, 7, 0x48AE40, NativeModePhase::enter));
    ASSERT_NE(context.race_end, nullptr);
    EXPECT_EQ(velora::driving::Bytes::load32(context.race_end->block_84df40.data() + 4), 290000u);  // a default row
    EXPECT_EQ(velora::driving::Bytes::load32(context.race_end->block_7d3a90.data() + 204 + 4), 290000u);
    EXPECT_EQ(context.race_end->modes, 1u);
}

TEST_F(Dispatch, ModeTwentyFourLeaveRunsWhateverTheMode) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(native_race_end_mode(context, 9, 0x49A780, NativeModePhase::control));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(end().latched());
    EXPECT_EQ(end().fault_text, "ghost: 4527A0 not ported");
    EXPECT_EQ(end().fault_address, 0x49A1E0u);
}

TEST_F(Dispatch, ALatchedModuleStillTakesAndCounts) {
    RecordingFallbacks fb;
    fb.bulk = {{0x4B5000, 0}};
    latch(end(), 0x49F410, "PC 49F410: x");
    struct Case {
        std::uint32_t callback;
        bool taken;
        std::uint32_t counted;
    };
    const Case cases[] = {{0x48AE40, true, 1}, {0x49E790, true, 1}, {0x4B5000, true, 1}, {0x4B5010, false, 0}};
    for (const Case& c : cases) {
        const std::uint32_t modes = end().modes;
        EXPECT_EQ(native_race_end_mode(context, 7, c.callback, NativeModePhase::enter), c.taken) << std::hex << c.callback;
        EXPECT_EQ(end().modes - modes, c.counted);
    }
    EXPECT_TRUE(fb.seen.empty());  // nothing ran
}

TEST_F(Dispatch, EventCallbacks) {
    struct Case {
        const char* name;
        std::uint32_t callback;
        std::uint32_t current_slot, slot_work, slot8_work;
        bool taken;
        std::uint32_t counted;
        std::uint32_t latched_at;  // 0: not latched
        const char* text;
    };
    const Case cases[] = {
        {"logo work from elsewhere", 0x4AEF50, 12, 0x7DFFF000, 0, false, 0, 0, ""},
        {"logo work from the race end", 0x4AEF50, 12, 0x7E000000, 0, true, 1, 0, ""},
        {"no running slot", 0x4AEF50, 410, 0x7E000000, 0, false, 0, 0, ""},
        {"logo", 0x4AF200, 0, 0, 0, true, 1, 0, ""},
        {"arcade", 0x4BF500, 0, 0, 0, true, 1, 0, ""},
        {"not an arcade callback", 0x4C0000, 0, 0, 0, false, 0, 0, ""},
        // Its first trail mark needs bank 0x34, which nothing can bind here.
        {"route map", 0x4AE960, 0, 0, 0, true, 1, 0x42DEB0, "PC 42DEB0: SPRANI bank 34: no retail store"},
        // The ghost module's control is not rewritten yet: its fault latches.
        {"second name entry", 0x4B42C0, 0, 0, 0, true, 1, 0x49A1E0, "ghost: 4B42C0 not ported"},
        {"ending car, other work", 0x49F410, 0, 0, 0x7815A0, true, 1, 0x49F410,
         "PC 49F410: event 8 work is not the player car"},
        {"ending car, the player car", 0x49F410, 0, 0, 0x7804B0, true, 1, 0x49A1E0, "ghost: 49F410 not ported"},
        {"the car events' display", 0x49F4E0, 0, 0, 0x7804B0, false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_unique<NativeRuntimeContext>();
        fresh->events.current = c.current_slot;
        if (c.current_slot < 410) fresh->events.slots[c.current_slot].argument = c.slot_work;
        fresh->events.slots[8].argument = c.slot8_work;
        testing::internal::CaptureStderr();
        EXPECT_EQ(native_race_end_event_invoke(*fresh, c.callback), c.taken);
        testing::internal::GetCapturedStderr();
        if (!c.taken) {
            EXPECT_EQ(fresh->race_end, nullptr);
            continue;
        }
        NativeRaceEnd& e = native_race_end(*fresh);
        EXPECT_EQ(e.events, c.counted);
        EXPECT_EQ(e.latched(), c.latched_at != 0);
        if (c.latched_at != 0) {
            EXPECT_EQ(e.fault_address, c.latched_at);
            EXPECT_EQ(e.fault_text, c.text) << std::hex << e.fault_address;
        }
        EXPECT_FALSE(e.deferred_draws);
    }
}

TEST_F(Dispatch, EveryArcadeCallbackIsTakenAndCountedWhenLatched) {
    const std::uint32_t arcade[] = {0x4BF4D0, 0x4BF500, 0x4BF510, 0x4BFB90, 0x4BFDB0, 0x4BFE00, 0x4BFF80,
                                    0x4C0060, 0x4C0090, 0x4C01E0, 0x4C02B0, 0x4C02E0, 0x4C04D0, 0x4C05F0,
                                    0x4C18C0, 0x4C1F10, 0x4C2240, 0x4C2330, 0x4C26D0, 0x4C2B70, 0x4C2D20,
                                    0x4C30B0, 0x4C3510, 0x4C3530, 0x4C3960, 0x4C3DC0, 0x4C4880};
    latch(end(), 1, "earlier");
    const std::array<std::uint8_t, 112> record = end().block_780440;
    const std::array<std::uint8_t, 408> work = end().block_844928;
    for (std::uint32_t callback : arcade) EXPECT_TRUE(native_race_end_event_invoke(context, callback)) << std::hex << callback;
    EXPECT_EQ(end().events, std::size(arcade));
    // None ran: every init writes the record or the shared work words.
    EXPECT_EQ(end().block_780440, record);
    EXPECT_EQ(end().block_844928, work);
}

TEST_F(Dispatch, BulkEventRunner) {
    RecordingFallbacks fb;
    fb.bulk = {{0x4A1000, 0}, {0x4A2000, 0}, {0x4A3000, 0}};
    int calls = 0;
    std::uint32_t seen_argument = 0;
    fb.bulk_body = [&](PcRaceMemory&, const PcRaceCall& c) -> std::uint32_t {
        seen_argument = c.args[0];
        EXPECT_EQ(c.count, 1u);
        if (c.address == 0x4A1000 && ++calls == 3) throw EndUnported(0x4A1234, "inside");
        if (c.address == 0x4A2000) throw std::runtime_error("plain");
        return 0;
    };
    std::array<std::uint8_t, 128> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};

    EXPECT_FALSE(native_bulk_event_invoke(context, 0x4A9000, 0, stack));
    EXPECT_TRUE(end().bulk_skip.empty());
    EXPECT_TRUE(end().bulk_counts.empty());

    std::string err;
    for (int i = 0; i < 5; ++i) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(native_bulk_event_invoke(context, 0x4A1000, 0x780440 + i, stack));
        err += testing::internal::GetCapturedStderr();
    }
    EXPECT_EQ(seen_argument, 0x780442u);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(end().bulk_counts.at(0x4A1000), 3u);
    EXPECT_EQ(end().bulk_skip.at(0x4A1000), 0x4A1234u);
    EXPECT_EQ(lines_with(err, "bulk event"), "bulk event callback 4A1000 faulted at 004A1234 (now skipped)\n");
    EXPECT_FALSE(end().latched());

    testing::internal::CaptureStderr();
    EXPECT_TRUE(native_bulk_event_invoke(context, 0x4A2000, 0, stack));
    EXPECT_EQ(lines_with(testing::internal::GetCapturedStderr(), "bulk event"),
              "bulk event callback 4A2000 faulted at 004998C0 (now skipped)\n");
    EXPECT_FALSE(end().latched());

    // After the module latched: the first call of a callback is recorded with
    // address 0, later ones are silent.
    latch(end(), 0x49A1E0, "x");
    for (int i = 0; i < 2; ++i) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(native_bulk_event_invoke(context, 0x4A3000, 0, stack));
        EXPECT_EQ(lines_with(testing::internal::GetCapturedStderr(), "bulk event"),
                  i == 0 ? "bulk event callback 4A3000 faulted at 00000000 (now skipped)\n" : "");
    }
    EXPECT_EQ(end().bulk_skip.at(0x4A3000), 0u);
    EXPECT_EQ(end().bulk_counts.at(0x4A3000), 1u);
}

// The recorded cars' event routines are the bulk set's own: the runner
// enters them with the car (the player car's tick stops at the matrix push,
// its first callee, which the race end does not answer) and skips them
// after their first fault.
TEST_F(Dispatch, BulkEventRunnerRunsTheRecordedCarRoutines) {
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    for (const std::uint32_t callback : {0x4A7B30u, 0x4A7C50u, 0x4A7DF0u}) {
        SCOPED_TRACE(callback);
        EXPECT_TRUE(bulk_translated(callback));
        for (int i = 0; i < 2; ++i) {
            testing::internal::CaptureStderr();
            EXPECT_TRUE(native_bulk_event_invoke(context, callback, 0x7804B0, stack));
            testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(end().bulk_counts.at(callback), 1u);
        EXPECT_NE(end().bulk_skip.at(callback), 0u);
    }
    EXPECT_EQ(end().bulk_skip.at(0x4A7B30), 0x409EF0u);
    EXPECT_FALSE(end().latched());
}

// The grid and recorded cars' init routines are the bulk set's own too: the
// runner starts them with the car work, each goes as far as the race end's
// service answers and is skipped after its first fault, which names the
// callee it stopped at.
TEST_F(Dispatch, BulkEventRunnerStartsGridAndRecordedCars) {
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    const struct {
        std::uint32_t callback, stops_at;
    } cases[] = {{0x4A5B90, 0x4A5830}, {0x4A75F0, 0x4A5830}, {0x4A7B40, 0x440B80}, {0x4A8720, 0x440B30},
                 {0x4A8870, 0x440B30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        EXPECT_TRUE(bulk_translated(c.callback));
        for (int i = 0; i < 2; ++i) {
            testing::internal::CaptureStderr();
            EXPECT_TRUE(native_bulk_event_invoke(context, c.callback, 0x7804B0, stack));
            testing::internal::GetCapturedStderr();
        }
        EXPECT_EQ(end().bulk_counts.at(c.callback), 1u);
        EXPECT_EQ(end().bulk_skip.at(c.callback), c.stops_at) << std::hex << end().bulk_skip.at(c.callback);
    }
    EXPECT_FALSE(end().latched());
}

// The arcade scene's routines reached by address: the staged loader stops at
// its first call, the sound manager's boot, which the race end does not
// answer; the restart passes the running gate (no LAN session: the request
// goes through) and stops at 0x45AF40, which the race end does not answer;
// the countdown panel's frame runs whole over the race end's answers.
TEST_F(Dispatch, BulkEventRunnerReachesTheLoaderThePanelAndTheRestart) {
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    const struct {
        std::uint32_t callback, stops_at;
    } cases[] = {{0x49E6A0, 0x424600}, {0x4B86B0, 0x45AF40}, {0x4B8A20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        EXPECT_TRUE(bulk_translated(c.callback));
        testing::internal::CaptureStderr();
        EXPECT_TRUE(native_bulk_event_invoke(context, c.callback, 0, stack));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(end().bulk_counts.at(c.callback), 1u);
        if (c.stops_at != 0) {
            EXPECT_EQ(end().bulk_skip.at(c.callback), c.stops_at) << err;
        } else {
            EXPECT_EQ(end().bulk_skip.count(c.callback), 0u) << err;
        }
    }
    EXPECT_FALSE(end().latched());
}

// The request manager's release run by the bulk event runner (the traffic's
// request entry claims it first in a race): the bulk set's 0x482CF0 gets past
// its call of 0x44BF10, which clears the first 12 bytes of the race's course
// service state and keeps the ready word and the mode byte, and stops at the
// UI resource reset 0x465250, which the race end does not answer.
TEST_F(Dispatch, BulkEventRunnerTakesTheReleasePastTheCourseServiceClear) {
    std::array<std::uint8_t, 1024> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    EXPECT_TRUE(bulk_translated(0x46C230));
    EXPECT_TRUE(bulk_translated(0x482CF0));
    EXPECT_FALSE(bulk_translated(0x44BF10));
    PcCourseServiceState& state = context.race.course_service;
    for (std::uint8_t i = 0; i < 12; ++i) state.cleared[i] = static_cast<std::uint8_t>(0xC1 + 3 * i);
    state.ready = 0xA5B4C3D2;
    state.mode = 0x6E;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(native_bulk_event_invoke(context, 0x46C230, 0, stack));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(end().bulk_counts.at(0x46C230), 1u);
    EXPECT_EQ(end().bulk_skip.at(0x46C230), 0x465250u) << err;
    EXPECT_EQ(end().call_histogram[0x44BF10], 1u);
    for (std::uint8_t i = 0; i < 12; ++i) EXPECT_EQ(state.cleared[i], 0) << int(i);
    EXPECT_EQ(state.ready, 0xA5B4C3D2u);
    EXPECT_EQ(state.mode, 0x6E);
    EXPECT_FALSE(end().latched());
}

TEST_F(Dispatch, StatusLine) {
    auto idle = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(native_race_end_status(*idle), "race end: idle");
    EXPECT_EQ(idle->race_end, nullptr);

    EXPECT_EQ(native_race_end_status(context), "race end: idle");
    end();
    EXPECT_EQ(native_race_end_status(context),
              "race end: modes=0 events=0 camera=0 start_camera=0 banks=0 matrices=0 records=0 rankings_saves=0 "
              "rewards=0/-1 scene displays=0/faults 0 0 ");
    end().modes = 3;
    end().events = 4;
    end().rewards = 1;
    end().last_reward = 6;
    end().released[0x46FC30] = 1;
    end().released[0x406630] = 2;
    end().scene_displays = 5;
    end().scene_display_faults = 1;
    end().scene_display_fault_address = 0x44B890;
    end().scene_display_fault_text = "draw";
    EXPECT_EQ(native_race_end_status(context),
              "race end: modes=3 events=4 camera=0 start_camera=0 banks=0 matrices=0 records=0 rankings_saves=0 "
              "rewards=1/6 released: 406630x2 46FC30x1 scene displays=5/faults 1 44B890 draw");
    testing::internal::CaptureStderr();
    native_race_end_event_invoke(context, 0x49F410);  // slot 8 holds no player car
    testing::internal::GetCapturedStderr();
    const std::string line = native_race_end_status(context);
    EXPECT_EQ(line.substr(line.find(" FAULT ")), " FAULT 49F410 PC 49F410: event 8 work is not the player car");
}

}  // namespace
