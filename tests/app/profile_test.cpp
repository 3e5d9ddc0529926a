// Frame profiling on a clock the test moves by hand.
#include "app/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using namespace velora::runtime;

// Drives the frame profiler, the hitch line, the performance zones and the overlay on two
// hand-moved counters, so that printed figures can be compared exactly. g_now feeds the frame
// profile and the overlay, g_perf_now the performance zones. A frame is closed by the next
// frame_start, so a test moves the clock first and polls once more before it reads totals. The
// profiler's state is global, and the fixture resets it before a test. The last test goes back to
// the real counter.
std::uint64_t g_now = 0;
std::uint64_t fake_tick() { return g_now; }
std::uint64_t g_perf_now = 0;
std::uint64_t fake_perf_tick() { return g_perf_now; }

constexpr std::uint64_t kMs = 1000000;  // ticks per millisecond at 1e9 ticks a second

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        // At 1e9 ticks a second one tick is a nanosecond, which is what kMs relies on.
        profile_clock() = ProfileClock{&fake_tick, 1000000000ull};
        velora::platform::pc_perf_clock() = velora::platform::PcPerfClock{&fake_perf_tick, 1000000000ull};
        // Start well above 0, because a start of 0 is what a profile shows when no frame is open.
        g_now = 1000 * kMs;
        frame_profile().clear();
        frame_profile_window().clear();
        hitch_frame() = HitchFrame{};
        frame_profile_live() = false;
        frame_wait_ticks() = 0;
        perf_overlay() = PerfOverlay{};
        velora::platform::g_pc_overlay_text.clear();
    }

    // One counted frame of `ms` milliseconds with `key` taking `zone_ms` of it.
    void frame(std::uint64_t ms, std::uint64_t key, std::uint64_t zone_ms, bool active = true) {
        // This closes the frame before it and opens a new one, which is still open when the helper
        // returns. The time added to the clock below is therefore counted only at the next
        // frame_start.
        frame_profile().frame_start(active, 16);
        frame_profile().add(key, zone_ms * kMs);
        g_now += ms * kMs;
    }

    static std::string captured(const std::function<void()>& work) {
        ::testing::internal::CaptureStdout();
        work();
        // Flush first, so that text still in the stdio buffer lands in this capture and not in a
        // later one.
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(Profile, ZoneKeysCarryKindSlotAndAddress) {
    EXPECT_EQ(host_zone_key(kHostZoneAudioMix), 0x0300000000000005ull);
    // The kind is the top byte, the slot sits above bit 32 and the address fills the low 32 bits:
    // 01, then 0x24 for slot 36, then 0049E4A0.
    EXPECT_EQ(event_zone_key(true, 36, 0x49E4A0), 0x010000240049E4A0ull);
    EXPECT_EQ(event_zone_key(false, 36, 0x49E4A0), 0x000000240049E4A0ull);
    // A routine has no event slot; FFFE in that place marks a display routine and FFFF another
    // one.
    EXPECT_EQ(routine_zone_key(true, 0x4AE5F0), 0x0200FFFE004AE5F0ull);
    EXPECT_EQ(routine_zone_key(false, 0x4AE5F0), 0x0200FFFF004AE5F0ull);
    EXPECT_STREQ(host_zone_name(1), "acquire image (GPU/vsync wait)");
    EXPECT_STREQ(host_zone_name(10), "?");
    EXPECT_STREQ(host_zone_short_name(8), "gpu-time");
    EXPECT_STREQ(host_zone_short_name(77), "?");
}

TEST_F(Profile, OnlyActiveFramesAreCountedAndTheLastOneClosesOnTheNextPoll) {
    const std::uint64_t key = host_zone_key(kHostZoneAudioMix);
    frame(20, key, 2, false);  // menus: not counted
    frame(10, key, 3);
    frame(30, key, 4);
    // Only the 10 ms frame has closed; the 30 ms one is still open.
    EXPECT_EQ(frame_profile().frames, 1u);
    frame_profile().frame_start(false, 32);  // the race ends: its last frame still counts
    EXPECT_EQ(frame_profile().frames, 2u);
    // 10 + 30 ms; the 20 ms menu frame is left out.
    EXPECT_EQ(frame_profile().total, 40 * kMs);
    EXPECT_EQ(frame_profile().max, 30 * kMs);
    EXPECT_EQ(frame_profile().start, 0u);
    EXPECT_FALSE(pc_perf_enabled().load());
    const ProfileBucket& bucket = frame_profile().buckets.at(key);
    // 3 + 4 ms from the two counted frames, without the 2 ms of the menu frame.
    EXPECT_EQ(bucket.total, 7 * kMs);
    EXPECT_EQ(bucket.max, 4 * kMs);
    EXPECT_EQ(bucket.calls, 2u);
    // A profile no frame has started counts nothing.
    FrameProfile fresh;
    fresh.add(key, kMs);
    EXPECT_TRUE(fresh.buckets.empty());
}

TEST_F(Profile, WaitZonesFeedTheWaitCounterEvenOutsideRaces) {
    frame_profile().add(host_zone_key(kHostZoneFenceWait), 5);
    frame_profile().add(host_zone_key(kHostZoneAcquire), 7);
    frame_profile().add(host_zone_key(kHostZoneRecord), 100);
    // Fence wait and acquire add up, 5 + 7; the 100 ticks of recording are not waiting.
    EXPECT_EQ(frame_wait_ticks(), 12u);
    // No frame was started, so the same calls leave no buckets.
    EXPECT_TRUE(frame_profile().buckets.empty());
}

TEST_F(Profile, HitchLineStartsOneTickAfterEighteenMilliseconds) {
    frame_profile_live() = true;
    const std::uint64_t key = routine_zone_key(true, 0x4AE5F0);
    std::string out = captured([&] {
        frame_profile().frame_start(true, 16);
        frame_profile().add(key, 5 * kMs);
        g_now += 18 * kMs;
        frame_profile().frame_start(true, 16);  // exactly 18 ms: no hitch
    });
    EXPECT_EQ(out, "");
    out = captured([&] {
        frame_profile().add(key, 5 * kMs);
        // 18,000,001 ticks pass the limit by one, yet still print as 18.0.
        g_now += 18 * kMs + 1;
        frame_profile().frame_start(true, 16);
    });
    // 18.0 - 5.0 leaves 13.0. The routine shows 5.0 and not 10.0, so the first frame's time was
    // dropped although that frame printed nothing.
    EXPECT_EQ(out, "hitch frame 2 mode 16: 18.0 ms | disp4ae5f0 5.0 | unprofiled 13.0\n");
}

TEST_F(Profile, HitchLineNamesTheSixLargestAndLeavesOutTotals) {
    HitchFrame hitch;
    hitch.frame = 9;
    hitch.mode = 16;
    // Draw and render are totals that contain other zones. Without them seven entries remain, one
    // more than the line has room for.
    const std::pair<std::uint64_t, std::uint64_t> entries[] = {
        {host_zone_key(kHostZoneDraw), 30 * kMs},      {host_zone_key(kHostZoneRender), 29 * kMs},
        {host_zone_key(kHostZoneFenceWait), 7 * kMs},  {event_zone_key(true, 36, 0x49E4A0), 6 * kMs},
        {event_zone_key(false, 5, 0x401000), 5 * kMs}, {routine_zone_key(false, 0x4B00D0), 4 * kMs},
        {host_zone_key(kHostZoneAudioMix), 3 * kMs},   {host_zone_key(kHostZoneGpuTime), 2 * kMs},
        {host_zone_key(kHostZoneRecord), 1 * kMs},
    };
    for (const auto& [key, time] : entries) {
        hitch.keys[hitch.used] = key;
        hitch.times[hitch.used++] = time;
    }
    const std::string out = captured([&] { hitch_report(stdout, hitch, 40 * kMs); });
    // The unprofiled time subtracts all seven entries, including the 1 ms record zone that is not
    // printed: 40 - (7 + 6 + 5 + 4 + 3 + 2 + 1) = 12.
    EXPECT_EQ(out,
              "hitch frame 9 mode 16: 40.0 ms | gpu-wait 7.0 ev36:49e4a0 6.0 de5:401000 5.0 leaf4b00d0 4.0 audio 3.0 "
              "gpu-time 2.0 | unprofiled 12.0\n");

    HitchFrame totals_only;
    totals_only.keys[0] = host_zone_key(kHostZoneDraw);
    totals_only.times[0] = 25 * kMs;
    totals_only.keys[1] = host_zone_key(kHostZoneRender);
    totals_only.times[1] = 20 * kMs;
    totals_only.used = 2;
    // Totals do not reduce the unprofiled time either, so all 25 ms stay, and the list between the
    // bars is empty.
    EXPECT_EQ(captured([&] { hitch_report(stdout, totals_only, 25 * kMs); }),
              "hitch frame 0 mode 0: 25.0 ms | | unprofiled 25.0\n");
    EXPECT_EQ(captured([&] { hitch_report(nullptr, totals_only, 25 * kMs); }), "");
}

TEST_F(Profile, NinetySeventhKeyIsDroppedFromTheHitchFrameOnly) {
    frame_profile_live() = true;
    frame_profile().frame_start(true, 16);
    // One key more than the hitch table holds, one tick for each.
    for (std::uint32_t i = 0; i < kHitchEntries + 1; ++i) frame_profile().add(routine_zone_key(false, 0x400000 + i), 1);
    EXPECT_EQ(hitch_frame().used, kHitchEntries);
    // The buckets have no such limit and keep the key that the table dropped.
    EXPECT_EQ(frame_profile().buckets.size(), kHitchEntries + 1u);
    // A key already present still collects time when the table is full.
    frame_profile().add(routine_zone_key(false, 0x400000), 4);
    // The first key sits at index 0 and now has 1 + 4 ticks.
    EXPECT_EQ(hitch_frame().times[0], 5u);
}

TEST_F(Profile, WindowStartsOverAfterThreeHundredFramesAndPrintsOnlyWhenLive) {
    const std::uint64_t key = host_zone_key(kHostZoneRecord);
    for (int i = 0; i < 300; ++i) frame(16, key, 1);
    EXPECT_EQ(frame_profile_window().frames, 299u) << "the 300th frame closes on the next poll";
    // This poll closes the 300th frame and restarts the window; the zone is added afterwards and
    // so lands in the new window.
    const std::string quiet = captured([&] { frame(16, key, 1); });
    EXPECT_EQ(quiet, "");
    EXPECT_EQ(frame_profile_window().frames, 0u);
    ASSERT_EQ(frame_profile_window().buckets.size(), 1u);
    EXPECT_EQ(frame_profile_window().buckets.at(key).calls, 1u) << "only the zone of the frame after the reset";
    // The restart falls at the beginning of a frame, so the new window must already be active with
    // a start tick, or that frame would be lost.
    EXPECT_TRUE(frame_profile_window().active);
    EXPECT_NE(frame_profile_window().start, 0u);
    // The profile of the whole run is not restarted with the window.
    EXPECT_EQ(frame_profile().frames, 300u);

    frame_profile_live() = true;
    std::string live;
    // The first call closes the frame left open above, so the 300th call closes the window's 300th
    // frame and prints. Frames of 16 ms stay below the hitch limit.
    for (int i = 0; i < 300; ++i) live += captured([&] { frame(16, key, 1); });
    EXPECT_NE(live.find("frame profile (race modes): frames=300 avg=16.00 ms (62.5 fps) max=16.00 ms\n"),
              std::string::npos)
        << live;
}

TEST_F(Profile, ReportListsTheLargestBucketsByKind) {
    frame(20, host_zone_key(kHostZoneAudioMix), 4);
    // The frame opened above is still open, so these zones and the further 20 ms belong to it: one
    // frame of 40 ms, or 25 fps.
    frame_profile().add(event_zone_key(true, 36, 0x49E4A0), 6 * kMs);
    frame_profile().add(event_zone_key(false, 7, 0x4015A0), 2 * kMs);
    frame_profile().add(routine_zone_key(false, 0x4B00D0), 1 * kMs);
    g_now += 20 * kMs;
    frame_profile().frame_start(false, 32);
    const std::string out = captured([&] { frame_profile_report(stdout, frame_profile(), 3); });
    // Event lines: address, a space, an empty field of 13, a space, the figure in 7.
    const std::string event_gap(1 + 13 + 1 + 2, ' ');
    // Sorted by total time: 6, 4 and 2 ms. The 1 ms leaf routine would be fourth and falls outside
    // the limit of 3.
    const std::string expected = "frame profile (race modes): frames=1 avg=40.00 ms (25.0 fps) max=40.00 ms\n"
                                 "  ctrl event  36 pc 49e4a0" + event_gap + "6.000 ms/frame  max   6.000 ms  calls 1\n"
                                 "  audio mix" + std::string(34 - 9 + 1 + 2, ' ') +
                                 "4.000 ms/frame  max   4.000 ms  calls 1\n"
                                 "  disp event   7 pc 4015a0" + event_gap + "2.000 ms/frame  max   2.000 ms  calls 1\n";
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_EQ(out.find("leaf"), std::string::npos) << "only the three largest buckets";

    frame_profile().clear();
    frame(10, routine_zone_key(true, 0x4AE5F0), 1);
    // The scene's display zones carry the routine kind with an event slot in
    // the middle: they print as display events.
    frame_profile().add((kZoneRoutine << 56) | (0x12ull << 32) | 0x4C0DE0, 3 * kMs);
    frame_profile().frame_start(false, 32);
    const std::string routine = captured([&] { frame_profile_report(stdout, frame_profile(), 14); });
    EXPECT_NE(routine.find("  display   pc 4ae5f0" + std::string(1 + 20 + 1 + 2, ' ') + "1.000 ms/frame"),
              std::string::npos)
        << routine;
    // 0x12 in the slot field prints as event 18.
    EXPECT_NE(routine.find("  disp event  18 pc 4c0de0" + event_gap + "3.000 ms/frame"), std::string::npos) << routine;

    FrameProfile empty;
    EXPECT_EQ(captured([&] { frame_profile_report(stdout, empty, 14); }), "frame profile: no race frames\n");
    EXPECT_EQ(captured([&] { frame_profile_report(nullptr, frame_profile(), 14); }), "");
}

TEST_F(Profile, PerformanceZonesCountOnlyWorkStartedInCountedFrames) {
    // The report is not handed its zones but finds them itself, so they are static and outlive the
    // test.
    static velora::platform::PcPerfZone zone("race memory build");
    static velora::platform::PcPerfZone idle("never called");
    // While disabled, a scope leaves its zone untouched even though the clock moves inside it.
    pc_perf_enabled() = false;
    {
        velora::platform::PcPerfScope scope(zone);
        g_perf_now += 500;
    }
    EXPECT_EQ(zone.calls.load(), 0u);
    pc_perf_enabled() = true;
    for (int i = 0; i < 3; ++i) {
        velora::platform::PcPerfScope scope(zone);
        g_perf_now += 2 * kMs;
    }
    // Three scopes of 2 ms each.
    EXPECT_EQ(zone.ticks.load(), 6 * kMs);
    EXPECT_EQ(zone.calls.load(), 3u);
    pc_perf_report(nullptr, 2, true);  // no file: nothing printed, nothing reset
    EXPECT_EQ(zone.calls.load(), 3u);
    std::string out = captured([&] { pc_perf_report(stdout, 2, true); });
    // Divided by the 2 frames passed in: 6 ms gives 3.000 and 3 calls give 1.5.
    const std::string line = "  zone race memory build" + std::string(30 - 17 + 1 + 2, ' ') +
                             "3.000 ms/frame  calls/frame      1.5\n";
    // Searched for, not compared whole, since the output may hold other lines.
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(out.find("never called"), std::string::npos);
    // The true passed as the last argument empties the zones once they are printed.
    EXPECT_EQ(zone.calls.load(), 0u);
    EXPECT_EQ(captured([&] { pc_perf_report(stdout, 0, false); }), "");
}

TEST_F(Profile, ScopeAddsItsTimeOnExit) {
    frame_profile().frame_start(true, 16);
    {
        ProfileScope scope(host_zone_key(kHostZoneRender));
        g_now += 3 * kMs;
    }
    // The bucket can be read while the frame is open, because a zone's time is added at once and
    // only the frame totals wait for the next poll.
    EXPECT_EQ(frame_profile().buckets.at(host_zone_key(kHostZoneRender)).total, 3 * kMs);
}

TEST_F(Profile, OverlayTogglesOnDpadUpAndRefreshesEveryTwentyPolls) {
    constexpr std::uint64_t kUp = 0x2000;
    PerfOverlay& overlay = perf_overlay();
    OverlaySources sources{true, 4 * kMs, 1920, 7};
    // The second argument decides the toggle: it works here with 0 in the first and further down
    // with the bit in both. This first poll has no earlier tick to measure from, so it counts no
    // frame.
    perf_overlay_poll(0, kUp, sources);
    EXPECT_TRUE(overlay.visible);
    for (int i = 0; i < 20; ++i) {
        g_now += 20 * kMs;
        frame_wait_ticks() = 5 * kMs;
        perf_overlay_poll(0, 0, sources);
    }
    // Frames of 20 ms give 50 fps. Taking off 5 ms of waiting leaves 15 ms of CPU, 75% of the
    // frame; the GPU's 4 ms are 20%. The 1920 queued comes out as 40 ms.
    EXPECT_EQ(overlay.text, "FPS 50.0 20.0ms\nCPU 15.0ms 75%\nGPU 4.0ms 20%\nSND 40ms skip 7\n");
    // The published text has one more line than the overlay's own.
    EXPECT_EQ(velora::platform::g_pc_overlay_text, overlay.text + "CPU 640x480 4:3");
    // The refresh starts the counting over, which the counts below build on.
    EXPECT_EQ(overlay.calls, 0u);

    // The hook gets snapshot bits, where 0x800 is Back: it leaves the overlay alone.
    constexpr std::uint64_t kBack = 0x800;
    g_now += 20 * kMs;
    perf_overlay_poll(kBack, kBack, sources);
    EXPECT_TRUE(overlay.visible);

    g_now += 20 * kMs;
    perf_overlay_poll(kUp, kUp, sources);
    EXPECT_FALSE(overlay.visible);
    EXPECT_EQ(velora::platform::g_pc_overlay_text, "");
    // The Back poll and the hiding poll, one frame each.
    EXPECT_EQ(overlay.calls, 2u) << "the counters keep running while hidden";
    // A poll at the same tick counts no frame, nor one whose clock went back.
    perf_overlay_poll(0, 0, sources);
    EXPECT_EQ(overlay.calls, 2u);
    g_now -= kMs;
    perf_overlay_poll(0, 0, sources);
    EXPECT_EQ(overlay.calls, 2u);
    // This ends 2 ms past the latest tick seen before the step back, so the poll counts whichever
    // of the two ticks it is measured from.
    g_now += 3 * kMs;
    perf_overlay_poll(0, 0, sources);
    EXPECT_EQ(overlay.calls, 3u);
}

}  // namespace

namespace {

// The zones' tick counter: its frequency agrees with the counter's rate
// against the steady clock. (It is measured over the span since start-up,
// with no pause of its own; a bound on how long the call takes would only
// measure how busy the machine is.)
TEST(PerfCounter, FrequencyMatchesTheCounter) {
    using clock = std::chrono::steady_clock;
    velora::platform::pc_perf_clock() = velora::platform::PcPerfClock{};
    // With no tick function set, the real counter is read. The fixture's fake would stand still
    // here and give a rate of 0.
    velora::platform::pc_perf_clock().tick = nullptr;
    const std::uint64_t c0 = velora::platform::pc_perf_now();
    const auto s0 = clock::now();
    // Spins without sleeping for a span long enough that the delay between reading the two clocks
    // hardly matters.
    while (clock::now() - s0 < std::chrono::milliseconds(250)) {
    }
    const std::uint64_t c1 = velora::platform::pc_perf_now();
    // The clock is read again, because the loop may end later than 250 ms; the rate uses the time
    // that really passed.
    const double seconds = std::chrono::duration<double>(clock::now() - s0).count();
    const double rate = static_cast<double>(c1 - c0) / seconds;
    const std::uint64_t frequency = velora::platform::pc_perf_frequency();
    EXPECT_NEAR(static_cast<double>(frequency) / rate, 1.0, 0.05) << frequency << " against " << rate;
}

}  // namespace
