// The program itself, headless, over the synthetic installation: a race
// from the title through the goal to the result screen, run twice at
// different drawing-thread counts, the two runs compared frame for frame.
#include "support/process.h"
#include "tests/app/e2e/race_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <sstream>
#include <string>
#include <vector>

namespace {

using velora::e2e::kRunTimeoutMs;
using velora::e2e::lines_with;
using velora::test_support::RunResult;

// The race frame count at which the host sets the race over (the count
// runs from the start's countdown on, 183 at the hand-over to the race);
// the frame both runs dump and shoot, twenty frames into the result
// screen; the frame the script ends the run on.
constexpr unsigned kGoal = 190;
constexpr unsigned kShotFrame = 1500;
constexpr unsigned kFrames = 1510;

// Writes the synthetic game and a script that ends the run after kFrames,
// and runs the program with the race start requested at poll 60, the race
// over at race frame kGoal and the ending (which has no rewrite yet) passed
// over to the result screen.
void run_race_goal(velora::e2e::RaceRun& run, unsigned draw_threads) {
    velora::e2e::run_race(run, draw_threads, kShotFrame, "frames=" + std::to_string(kFrames) + "\n",
                          {"VLR_HOST_GOAL=" + std::to_string(kGoal), "VLR_HOST_SKIP_ENDING=1", "VLR_HOST_STALL=60",
                           "VLR_HOST_TRACE=1"},
                          {"VLR_HOST_AREA", "VLR_HOST_RACE"}, kRunTimeoutMs);
}

// The poll and the race frame count of the stall line the run prints
// `idle` polls into `mode` (its state no longer changing), or {0, 0}.
struct Stall {
    unsigned poll = 0, race_frames = 0;
};
Stall stall_in_mode(const std::string& text, unsigned mode) {
    const std::string what = "] [stall] no progress for 60 frames: mode " + std::to_string(mode) + " ";
    for (const std::string& line : lines_with(text, "[")) {
        const std::size_t at = line.find(what);
        const std::size_t frames = line.find(" race_frames ");
        if (at == std::string::npos || frames == std::string::npos) continue;
        return {static_cast<unsigned>(std::stoul(line.substr(1, at - 1))),
                static_cast<unsigned>(std::stoul(line.substr(frames + 13)))};
    }
    return {};
}

// The race start hands over to the race at poll 265; the host sets the race
// over once the race frame count reaches kGoal, and the race goes to the
// goal (mode 19). The goal starts its camera script, which the camera
// override plays to its end, and waits out its 1,200-frame timer; mode 33
// then asks for the ending (24), which the host passes over, and the result
// screen (25) loads its banks, arms its route map and draws it. The two runs
// (one and four drawing threads, at the same time) print the same lines,
// dump the same draw hashes of a result-screen frame and shoot the same
// picture, which matches the kept one.
TEST(EndToEndRace, TheGoalLeadsToTheResultScreenAlikeAtOneAndFourDrawingThreads) {
    velora::e2e::RaceRun one, four;
    auto first = std::async(std::launch::async, [&] { run_race_goal(one, 1); });
    run_race_goal(four, 4);
    first.get();
    for (const velora::e2e::RaceRun* run : {&one, &four}) {
        const RunResult& r = run->result;
        ASSERT_FALSE(r.timed_out) << r.output;
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_EQ(lines_with(r.output, "["), lines_with(one.result.output, "["));
        // The modes in order, each at its poll.
        std::size_t at = 0;
        for (const char* step : {"[1] [flow] mode 0 -> 32\n", "[61] [flow] mode 32 -> 13\n",
                                 "[265] [flow] mode 13 -> 16\n", "[272] host: race goal state set\n",
                                 "[274] [flow] mode 16 -> 19\n", "[1478] [flow] mode 19 -> 33\n",
                                 "[1479] [flow] mode 33 -> 24\n", "[1479] host: ending mode 24 skipped to 25\n",
                                 "[1480] [flow] mode 24 -> 25\n"}) {
            const std::size_t found = r.output.find(step, at);
            ASSERT_NE(found, std::string::npos) << step << r.output;
            at = found;
        }
        EXPECT_EQ(r.output.find("[flow] mode 25 ->"), std::string::npos) << r.output;
        // The race frame count, read where the start's countdown and the
        // goal stand still, counts one a poll; at the goal's poll it is kGoal.
        const Stall countdown = stall_in_mode(r.output, 13), goal = stall_in_mode(r.output, 19);
        ASSERT_NE(countdown.poll, 0u) << r.output;
        ASSERT_NE(goal.poll, 0u) << r.output;
        EXPECT_EQ(goal.race_frames - countdown.race_frames, goal.poll - countdown.poll);
        EXPECT_EQ(goal.race_frames - (goal.poll - 272), kGoal);
        // The goal's camera script and the start's ran to their ends, the
        // result screen bound its two banks and the route map drew from its
        // bank's animation and texture pack; nothing in the race end faulted.
        EXPECT_EQ(r.output.find("race end latched"), std::string::npos) << r.output;
        const std::vector<std::string> result = lines_with(r.output, "[" + std::to_string(kShotFrame) + "] mode 25 ");
        ASSERT_EQ(result.size(), 1u) << r.output;
        EXPECT_NE(result[0].find(" camera=2 start_camera=1 banks=2 "), std::string::npos) << result[0];
        EXPECT_EQ(result[0].find("FAULT"), std::string::npos) << result[0];
        EXPECT_NE(r.output.find("mode lifecycle current=25 previous=24 "), std::string::npos) << r.output;
        const std::vector<std::string> sprites = lines_with(r.output, "2D renderer ");
        ASSERT_EQ(sprites.size(), 1u) << r.output;
        EXPECT_NE(sprites[0].find(" missing_roots=0 "), std::string::npos) << sprites[0];
        EXPECT_EQ(sprites[0].find(" frames_drawn=0 "), std::string::npos) << sprites[0];
        EXPECT_NE(sprites[0].find("[34: ani loaded, xst loaded (2 textures)]"), std::string::npos) << sprites[0];
        for (const std::string& line : lines_with(r.output, "[service] hole: "))
            EXPECT_TRUE(velora::e2e::known_stand_in(line)) << line;
        std::size_t stalls = 0;
        for (std::size_t at = r.output.find("[stall] not ported: "); at != std::string::npos;
             at = r.output.find("[stall] not ported: ", at + 1)) {
            const std::size_t begin = r.output.rfind('\n', at) + 1;
            EXPECT_TRUE(velora::e2e::known_not_ported(r.output.substr(begin, r.output.find('\n', at) - begin)));
            ++stalls;
        }
        EXPECT_EQ(stalls, 1u) << r.output;
        EXPECT_NE(r.output.find("[65] [stall] waits on: START service 44F880 (mode 13)\n"), std::string::npos)
            << r.output;
    }
    EXPECT_NE(one.result.output.find("CPU tile renderer (1 thread)"), std::string::npos) << one.result.output;
    EXPECT_NE(four.result.output.find("CPU tile renderer (4 threads)"), std::string::npos) << four.result.output;
    velora::e2e::expect_alike(one, four, "result_screen");
}

}  // namespace
