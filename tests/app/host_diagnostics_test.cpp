// The host's developer switches: parsing of each switch, the stall
// detector's lines and thresholds, the forced states and the trace block's
// status line, each over a fresh diagnostics state and a fresh context.
#include "race/race_sound.h"
#include "app/host_diagnostics.h"

#include "app/profile.h"
#include "race/race_area_manager.h"
#include "race/race_core.h"
#include "runtime/race_services.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora;
using runtime::HostDiagnosticSettings;
using runtime::HostDiagnostics;

// Parses from a map instead of the process environment, so a test can choose its switches without
// touching global state. A name not in the map reads as nullptr, the same as an unset variable.
HostDiagnosticSettings settings_of(const std::map<std::string, std::string>& env) {
    return runtime::host_diagnostic_settings_from([&](const char* name) -> const char* {
        const auto it = env.find(name);
        // The pointer refers into the caller's map, so that map has to stay alive until the parse
        // returns. The callers pass temporaries, which last to the end of the full expression.
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// A host with a context in a given mode; each poll counts one input poll,
// as the input sampler does after the switches.
struct Diagnostics : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    HostDiagnostics diagnostics;
    HostDiagnosticSettings settings;

    Diagnostics() {
        // The host holds a plain pointer while the fixture owns the context, so a test that
        // replaces the context must also set this pointer again.
        host.context = context.get();
        // Mode 32 is the quiet starting point: the race and ending switches do nothing in it, so
        // tests change the mode when they want those to act.
        context->mode.current = 32;
    }

    // Returns only what this one poll printed. The counter goes up after the poll, so the number
    // in brackets on a line is the count of polls before it: a fresh host prints [0] first.
    std::string poll(std::uint64_t pressed = 0, bool live = false) {
        std::string out;
        diagnostics.poll(host, settings, pressed, live, out);
        ++host.input_polls;
        return out;
    }
    // Polls `n` times and returns everything printed.
    std::string polls(unsigned n) {
        std::string out;
        for (unsigned i = 0; i < n; ++i) out += poll();
        return out;
    }
    // Sets the race's frame word, which the goal and camera switches compare with their frame. It
    // does not advance by itself here, so a test has to move it by hand.
    void race_frames(std::uint32_t n) { platform::set_guest_word(context->race.g_8367f4, n); }
};

// Counts matches by searching again one character after the last hit, so overlapping matches count
// too: "aa" is found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(HostDiagnosticSettings, UnsetSwitchesDoNothingAndTheStallThresholdIs5400) {
    const HostDiagnosticSettings s = settings_of({});
    EXPECT_FALSE(s.exe_state || s.goal || s.goal_course || s.overlay || s.unlock || s.camera || s.mode ||
                 s.skip_ending || s.trace || s.racers || s.pool || s.display || s.start_events);
    EXPECT_TRUE(s.all_events.empty());
    EXPECT_EQ(s.stall_threshold, 5400u);
}

TEST(HostDiagnosticSettings, ValuesParse) {
    // A row sets a single variable and checks only the fields that variable feeds, so one value's
    // defaults can be stated beside its explicit forms.
    struct Case {
        std::string name, value;
        std::function<void(const HostDiagnosticSettings&)> check;
    };
    const std::vector<Case> cases = {
        {"VLR_HOST_GOAL", "600",
         [](const HostDiagnosticSettings& s) {
             EXPECT_TRUE(s.goal);
             EXPECT_EQ(s.goal_frame, 600u);
             EXPECT_EQ(s.goal_state, 1u);
             EXPECT_FALSE(s.goal_every);
         }},
        {"VLR_HOST_GOAL", "600:2:every",
         [](const HostDiagnosticSettings& s) {
             EXPECT_EQ(s.goal_frame, 600u);
             EXPECT_EQ(s.goal_state, 2u);
             EXPECT_TRUE(s.goal_every);
         }},
        {"VLR_HOST_GOAL", "600:every",
         [](const HostDiagnosticSettings& s) {
             // The word "every" may stand directly after the frame. It is then not taken for a
             // state, which keeps its default of 1.
             EXPECT_EQ(s.goal_state, 1u);
             EXPECT_TRUE(s.goal_every);
         }},
        {"VLR_HOST_MODE", "18",
         [](const HostDiagnosticSettings& s) {
             EXPECT_EQ(s.mode_value, 18u);
             // Without a second field the request waits for poll 300; "18:5" moves it to poll 5.
             EXPECT_EQ(s.mode_poll, 300u);
         }},
        {"VLR_HOST_MODE", "18:5",
         [](const HostDiagnosticSettings& s) {
             EXPECT_EQ(s.mode_value, 18u);
             EXPECT_EQ(s.mode_poll, 5u);
         }},
        {"VLR_HOST_CAMERA", "1c",
         [](const HostDiagnosticSettings& s) {
             // The camera offset is read as hexadecimal without a prefix, so "1c" is 28, while the
             // frame after the colon is decimal: "3FC:10" means frame 10, not 16.
             EXPECT_EQ(s.camera_offset, 0x1Cu);
             EXPECT_EQ(s.camera_frame, 60u);
         }},
        {"VLR_HOST_CAMERA", "3FC:10",
         [](const HostDiagnosticSettings& s) {
             EXPECT_EQ(s.camera_offset, 0x3FCu);
             EXPECT_EQ(s.camera_frame, 10u);
         }},
        {"VLR_HOST_POOL", "1", [](const HostDiagnosticSettings& s) { EXPECT_EQ(s.pool_period, 100u); }},
        {"VLR_HOST_POOL", "0", [](const HostDiagnosticSettings& s) { EXPECT_EQ(s.pool_period, 1u); }},
        {"VLR_HOST_POOL", "7", [](const HostDiagnosticSettings& s) { EXPECT_EQ(s.pool_period, 7u); }},
        {"VLR_HOST_STALL", "30", [](const HostDiagnosticSettings& s) { EXPECT_EQ(s.stall_threshold, 30u); }},
        {"VLR_HOST_UNLOCK", "5,0x10;7968 7967",
         [](const HostDiagnosticSettings& s) {
             // Commas, semicolons and spaces all separate, and a 0x prefix selects hexadecimal, so
             // 0x10 gives 16. The parser keeps 7968 although it is past the last licence bit; that
             // bound is applied when the bits are set.
             EXPECT_EQ(s.unlock_bits, (std::vector<std::uint64_t>{5, 16, 7968, 7967}));
         }},
        {"VLR_HOST_GOAL_COURSE", "0x1F",
         [](const HostDiagnosticSettings& s) { EXPECT_EQ(s.goal_course_value, 0x1Fu); }},
        {"VLR_HOST_DISPLAY", "49e4b0",
         [](const HostDiagnosticSettings& s) { EXPECT_EQ(s.display_routine, 0x49E4B0u); }},
        {"VLR_HOST_ALL_EVENTS", "3,10", [](const HostDiagnosticSettings& s) { EXPECT_EQ(s.all_events, ",3,10,"); }},
        // A value that is no number gives the default; one past 32 bits the
        // largest.
        {"VLR_HOST_GOAL", "soon",
         [](const HostDiagnosticSettings& s) {
             // The switch still counts as on when its number is unreadable; only the number falls
             // back, here to frame 0 and state 1.
             EXPECT_TRUE(s.goal);
             EXPECT_EQ(s.goal_frame, 0u);
             EXPECT_EQ(s.goal_state, 1u);
         }},
        {"VLR_HOST_GOAL", "4294967296:4294967297",
         [](const HostDiagnosticSettings& s) {
             // 4294967296 is 2^32. Cut to 32 bits it would become frame 0 and the goal would fire
             // at once, so it is held at 0xFFFFFFFF instead.
             EXPECT_EQ(s.goal_frame, 0xFFFFFFFFu);
             EXPECT_EQ(s.goal_state, 0xFFFFFFFFu);
         }},
        {"VLR_HOST_GOAL", "4294967295:4294967294",
         [](const HostDiagnosticSettings& s) {
             // The largest 32-bit number and the one below it come through exactly, which shows
             // the limit above starts at 2^32 and not earlier.
             EXPECT_EQ(s.goal_frame, 0xFFFFFFFFu);
             EXPECT_EQ(s.goal_state, 0xFFFFFFFEu);
         }},
        {"VLR_HOST_UNLOCK", ",x,7;;y9",
         [](const HostDiagnosticSettings& s) {
             EXPECT_TRUE(s.unlock);
             // Empty pieces and stray letters add no bit: "x" yields nothing, while "y9" still
             // yields the 9 after its letter.
             EXPECT_EQ(s.unlock_bits, (std::vector<std::uint64_t>{7, 9}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + "=" + c.value);
        c.check(settings_of({{c.name, c.value}}));
    }
}

TEST(HostDiagnosticSettings, TheProcessReadsTheEnvironmentOnce) {
    const HostDiagnosticSettings& first = runtime::host_diagnostic_settings();
    // The threshold is copied out now. Both references should name one object, so comparing them
    // with each other later would prove nothing about a second read.
    const std::uint32_t threshold = first.stall_threshold;
    const char* before = std::getenv("VLR_HOST_STALL");
    // The text is copied because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    const std::string saved = before != nullptr ? before : "";
    ::setenv("VLR_HOST_STALL", threshold == 7 ? "8" : "7", 1);
    const HostDiagnosticSettings& second = runtime::host_diagnostic_settings();
    // The variable is put back before the checks run, and removed if it was not set before, so the
    // rest of the process sees the environment it started with.
    if (before != nullptr) {
        ::setenv("VLR_HOST_STALL", saved.c_str(), 1);
    } else {
        ::unsetenv("VLR_HOST_STALL");
    }
    // The same address and the old threshold together show that the second call neither built new
    // settings nor reread the changed variable.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.stall_threshold, threshold);
}

TEST_F(Diagnostics, AWatchedWordIsReportedOncePerValue) {
    struct Case {
        const char* name;
        // Stores a value in the one word this row watches, so the same sequence of steps can run
        // over fields in quite different parts of the context.
        std::function<void(platform::NativeRuntimeContext&, std::uint32_t)> set;
        // The START service word holds what the race start waits for (a
        // built loader as well), so it is never called not ported.
        const char* line = " (mode 32, the owner waits here)\n";
        // The defaults serve the words that name a missing routine. The START service row
        // overrides both strings, because its word is a wait and not a gap.
        const char* what = "not ported: ";
    };
    const Case cases[] = {
        {"frontend screen key", [](auto& c, std::uint32_t v) { c.frontend.event.missing = v; }},
        {"frontend action", [](auto& c, std::uint32_t v) { c.frontend.service.stack_missing = v; }},
        {"frontend ui service", [](auto& c, std::uint32_t v) { c.frontend.event.ui_reported = v; }},
        {"title service", [](auto& c, std::uint32_t v) { c.frontend.screens.title_missing = v; }},
        {"START service", [](auto& c, std::uint32_t v) { c.start.next_service = v; }, " (mode 32)\n", "waits on: "},
        {"START scene fault", [](auto& c, std::uint32_t v) { c.start.first_missing_service = v; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostDiagnostics fresh;
        // The reported values are remembered in the diagnostics state. Without a new one, 4C5180
        // from an earlier row could affect what this row prints.
        diagnostics = fresh;
        // The assignment destroys the old context, which leaves host.context dangling until the
        // next line sets it again.
        context = std::make_unique<platform::NativeRuntimeContext>();
        host.context = context.get();
        context->mode.current = 32;
        host.input_polls = 0;
        // Neither 0 nor -1 is a missing routine.
        c.set(*context, 0xFFFFFFFF);
        // The remembered mode starts at 0, so the first poll in mode 32 prints a mode change. The
        // exact comparison also shows that -1 in the watched word printed nothing.
        EXPECT_EQ(poll(), "[0] [flow] mode 0 -> 32\n");
        c.set(*context, 0x4C5180);
        EXPECT_EQ(poll(), std::string("[1] [stall] ") + c.what + c.name + " 4C5180" + c.line);
        // However long the game waits on it, the same value is not reported again.
        EXPECT_EQ(polls(100), "");
        c.set(*context, 0x4C5190);
        // Polls 0 and 1 came first and the hundred silent ones were 2 to 101, so this one is
        // number 102.
        EXPECT_EQ(poll(), std::string("[102] [stall] ") + c.what + c.name + " 4C5190" + c.line);
        // A value seen before stays reported.
        c.set(*context, 0x4C5180);
        // Going back to an earlier value prints nothing, so it is not enough to remember just the
        // last value reported.
        EXPECT_EQ(poll(), "");
    }
}

TEST_F(Diagnostics, AFrozenGameIsReportedOnceAfterTheThreshold) {
    struct Case {
        std::uint32_t mode;
        // The ending gets four times the threshold before it counts as frozen: 4 * 5400 = 21600.
        std::uint32_t polls;  // still polls until the report
    };
    // The default threshold; four times it in the ending.
    for (const Case c : {Case{32, 5400}, Case{24, 21600}}) {
        SCOPED_TRACE(c.mode);
        diagnostics = HostDiagnostics{};
        host.input_polls = 0;
        context->mode.current = c.mode;
        // The expected numbers below are built on this default, so a changed default stops the
        // test here instead of failing on a long text.
        ASSERT_EQ(settings.stall_threshold, 5400u);
        // The first poll sees a new hash; the still polls count from the next.
        const std::string first = polls(c.polls);
        EXPECT_EQ(first.find("no progress"), std::string::npos);
        char expected[256];
        // The poll number and the frame count are equal because the run began at poll 0. The START
        // owner prints as 4294967295, which is -1 seen as unsigned, in a fresh context.
        std::snprintf(expected, sizeof expected,
                      "[%u] [stall] no progress for %u frames: mode %u child 0 depth 0 title 0 START 0/4294967295 "
                      "race_frames 0 key=0/0\n",
                      c.polls, c.polls, c.mode);
        EXPECT_EQ(poll(), expected);
        // Twice the threshold again without any change stays silent, so a frozen game gives one
        // line and does not repeat it each time the threshold passes.
        EXPECT_EQ(polls(c.polls * 2), "");
    }
}

TEST_F(Diagnostics, TheStallLineNamesTheWordsItHashes) {
    settings.stall_threshold = 3;
    auto& owner = context->frontend.object_arena;
    // The child, the depth and the title stage are read from the object arena at fixed byte
    // offsets, so the test writes raw 32-bit words there.
    driving::Bytes::store32(owner.data() + 1168, 7);   // child
    driving::Bytes::store32(owner.data() + 1156, 2);   // depth
    driving::Bytes::store32(owner.data() + 0, 13);     // title stage
    context->start.step = 65;
    context->start.owner = 4;
    race_frames(99);
    context->frontend.event.missing = 0x4C5180;
    context->frontend.service.stack_missing = 0x444FE0;
    // Four polls are the fewest that report with a threshold of 3: poll 0 takes the hash and polls
    // 1, 2 and 3 are still. The text also holds the mode and missing-routine lines, so the check
    // searches it.
    const std::string out = polls(4);
    EXPECT_NE(out.find("[3] [stall] no progress for 3 frames: mode 32 child 7 depth 2 title 13 START 65/4 "
                       "race_frames 99 key=4c5180/444fe0\n"),
              std::string::npos)
        << out;
}

TEST_F(Diagnostics, ProgressOrRacingResetsTheStallCount) {
    settings.stall_threshold = 10;
    // Nine polls hold eight still ones, since the first only takes the hash.
    EXPECT_EQ(occurrences(polls(9), "no progress"), 0u);
    // The START stage moves: the count starts again.
    context->start.step = 1;
    // The first of these ten polls sees the new step and restarts the count, so nine are still.
    // The single poll after them is the tenth and reports.
    EXPECT_EQ(occurrences(polls(10), "no progress"), 0u);
    EXPECT_EQ(occurrences(poll(), "no progress"), 1u);
    // A race (mode 16) never stalls, and leaving it counts afresh.
    context->mode.current = 16;
    // Fifty polls are five times the threshold, so silence here comes from the race mode and not
    // from a count that is still too low.
    EXPECT_EQ(occurrences(polls(50), "no progress"), 0u);
    context->mode.current = 32;
    const std::string out = polls(11);
    // Eleven polls are one that sees the changed state and ten still ones. The report also shows
    // that an earlier report does not silence a later stall once the state has moved.
    EXPECT_EQ(occurrences(out, "no progress for 10 frames"), 1u) << out;
}

TEST_F(Diagnostics, RaceGoalSetsTheStateOnceOrInEveryRace) {
    struct Case {
        const char* value;
        unsigned sets;  // over two races of 700 frames
        std::uint32_t state;
    };
    for (const Case c : {Case{"600", 1, 1}, Case{"600:3:every", 2, 3}}) {
        SCOPED_TRACE(c.value);
        diagnostics = HostDiagnostics{};
        settings = settings_of({{"VLR_HOST_GOAL", c.value}});
        context->mode.current = 16;
        // Clears the state left in the shared context by the previous case, so the check at the
        // end reads what this case set.
        platform::race_set_over_state_450230(context->race.manager, 0);
        std::string out;
        // The mode stays 16 throughout. Only the frame word falling from 699 to 0 marks the second
        // race, and that is what has to rearm the "every" form.
        for (int race = 0; race < 2; ++race) {
            for (std::uint32_t f = 0; f < 700; ++f) {
                race_frames(f);
                const std::string line = poll();
                // The line may appear only on the poll where the frame word is 600, so a goal set
                // early or late fails even if the total is right.
                if (line.find("race goal") != std::string::npos) { EXPECT_EQ(f, 600u); }
                out += line;
            }
        }
        EXPECT_EQ(occurrences(out, "host: race goal state set\n"), c.sets);
        // The race manager holds the state the goal set.
        EXPECT_EQ(platform::race_over_state_450240(context->race.manager), c.state);
    }
}

TEST_F(Diagnostics, ModeIsRequestedOnceAtItsPoll) {
    struct Case {
        const char* value;
        unsigned poll;
    };
    for (const Case c : {Case{"18", 300}, Case{"18:5", 5}}) {
        SCOPED_TRACE(c.value);
        diagnostics = HostDiagnostics{};
        settings = settings_of({{"VLR_HOST_MODE", c.value}});
        host.input_polls = 0;
        context->mode.requested = 0;
        // Polls 0 to n - 1 must leave the request alone; the next poll carries the number n and
        // makes it. With "18:5" that is the sixth poll.
        polls(c.poll);
        EXPECT_EQ(context->mode.requested, 0u);
        EXPECT_EQ(poll(), "[" + std::to_string(c.poll) + "] host: mode 18 requested\n");
        EXPECT_EQ(context->mode.requested, 18u);
        // Cleared as if the game had taken the request. The 400 polls that follow run past the
        // default poll of 300, and none of them may ask again.
        context->mode.requested = 0;
        EXPECT_EQ(occurrences(polls(400), "requested"), 0u);
    }
}

TEST_F(Diagnostics, CameraSwitchStaysInsideTheBlock) {
    struct Case {
        const char* value;
        // Also the index of the byte expected to become 1. 0x3FC is the last offset accepted in
        // these rows and 0x3FD the first refused.
        std::int64_t written;  // -1: nothing
    };
    // An offset near 2^32 or 2^64 would wrap past the bound if it were added to.
    const Case cases[] = {{"0:10", 0},      {"3FC:10", 0x3FC},         {"3FD:10", -1},
                          {"FFFFFFFF:10", -1}, {"FFFFFFFFFFFFFFFF:10", -1}, {"FFFFFFFFFFFFFFFFFF:10", -1}};
    context->mode.current = 16;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        diagnostics = HostDiagnostics{};
        settings = settings_of({{"VLR_HOST_CAMERA", c.value}});
        context->frontend.g_79fe10.fill(0);
        // One frame short of the row's frame 10, to show that the switch waits for it.
        race_frames(9);
        EXPECT_EQ(occurrences(poll(), "camera"), 0u);
        race_frames(10);
        const std::string out = poll();
        // The sum covers the whole block and bytes are never negative, so 0 means nothing was
        // touched, and 1 means a single byte was set, with no stray write beside it.
        std::size_t set = 0;
        for (auto b : context->frontend.g_79fe10) set += b;
        if (c.written < 0) {
            EXPECT_EQ(set, 0u);
            EXPECT_EQ(occurrences(out, "camera"), 0u);
        } else {
            EXPECT_EQ(set, 1u);
            EXPECT_EQ(context->frontend.g_79fe10[static_cast<std::size_t>(c.written)], 1);
            char line[64];
            // The offset is printed as upper-case hexadecimal without padding, so offset 0 gives
            // "+0" and 1020 gives "+3FC".
            std::snprintf(line, sizeof line, "host: camera +%X = 1\n", static_cast<unsigned>(c.written));
            EXPECT_NE(out.find(line), std::string::npos) << out;
            // Once per run.
            context->frontend.g_79fe10.fill(0);
            polls(3);
            // The byte was cleared and stays 0 although the frame word is still 10, so the switch
            // does not hold the camera byte against the game.
            EXPECT_EQ(context->frontend.g_79fe10[static_cast<std::size_t>(c.written)], 0);
        }
    }
}

TEST_F(Diagnostics, GoalCourseWritesThroughTheRaceAreaMapOrReportsOnce) {
    settings = settings_of({{"VLR_HOST_GOAL_COURSE", "0x21"}});
    context->mode.current = 33;
    // The root (0x799D18, event 8's work word in the race area's event
    // mirror) is 0 without a player car: nothing is written, nothing said.
    std::string out;
    EXPECT_NO_THROW(out = polls(5));
    EXPECT_EQ(occurrences(out, "goal course"), 0u) << out;

    // Within the frame a root of the test's own stands over the mirror.
    platform::PcRaceMemory& memory = platform::native_race_area_memory(*context);
    // The map refers to these arrays and does not copy them: later stores into root change what
    // the switch reads. They must therefore outlive the polls that follow.
    std::array<std::uint8_t, 4> root{};
    std::array<std::uint8_t, 256> record{};
    memory.map(0x799D18, root.data(), root.size());
    memory.map(0x1000000, record.data(), record.size());
    // Roots whose field lies outside the map, or beyond the guest space:
    // reported once, skipped, never thrown.
    for (std::uint32_t bad : {0x2000000u, 0xFFFFFFB0u}) {
        driving::Bytes::store32(root.data(), bad);
        EXPECT_NO_THROW(out += polls(3));
    }
    // Six polls over two different bad roots give one line, so the report is once for the run and
    // not once per root.
    EXPECT_EQ(occurrences(out, "host: goal course not written: "), 1u) << out;
    driving::Bytes::store32(root.data(), 0x1000000);
    // The value is written in mode 19 as well as in mode 33. The earlier failure report does not
    // switch the write off once the root is good.
    context->mode.current = 19;
    poll();
    // The course number sits 104 bytes into the record the root points at, so root 0x1000000 puts
    // it at 0x1000068.
    EXPECT_EQ(driving::Bytes::load32(record.data() + 104), 0x21u);
    // Other modes leave it alone.
    driving::Bytes::store32(record.data() + 104, 0);
    context->mode.current = 32;
    poll();
    EXPECT_EQ(driving::Bytes::load32(record.data() + 104), 0u);
}

TEST_F(Diagnostics, UnlockSetsTheLicenceBitsBelow7968) {
    // 2^32 + 5 is no bit 5: the numbers are not cut to 32 bits.
    settings = settings_of({{"VLR_HOST_UNLOCK", "0,9;7967,7968,99999,4294967301"}});
    const auto before = context->frontend.g_7c23e0;
    poll();
    auto expected = before;
    // The bits start at byte 40, eight to a byte with the lowest first. Bit 9 is byte 40 + 1, mask
    // 0x02; bit 7967 is byte 40 + 995 = 1035, mask 0x80.
    expected[40] |= 0x01;
    expected[41] |= 0x02;
    expected[1035] |= 0x80;
    // Comparing the whole array shows that 7968, which would fall in byte 1036, and the two larger
    // numbers changed nothing.
    EXPECT_EQ(context->frontend.g_7c23e0, expected);
}

TEST_F(Diagnostics, EndingIsSkippedToMode25) {
    settings = settings_of({{"VLR_HOST_SKIP_ENDING", "1"}});
    context->mode.current = 24;
    const std::string out = poll();
    EXPECT_NE(out.find("[0] host: ending mode 24 skipped to 25\n"), std::string::npos) << out;
    EXPECT_EQ(context->mode.requested, 25u);
    context->mode.requested = 0;
    EXPECT_EQ(occurrences(polls(3), "skipped"), 0u);
    // The line is printed once but the request is made again: it was cleared above, and the polls
    // still in mode 24 put 25 back.
    EXPECT_EQ(context->mode.requested, 25u);
}

TEST_F(Diagnostics, OverlayShowsTheSampleText) {
    settings = settings_of({{"VLR_HOST_OVERLAY", "1"}});
    // The overlay text is a global. It is cleared first so that old text cannot satisfy the check,
    // and cleared afterwards so that the sample does not reach another test.
    platform::g_pc_overlay_text.clear();
    poll();
    EXPECT_EQ(platform::g_pc_overlay_text,
              "FPS 59.9 16.7ms\nCPU 12.3ms 74%\nGPU 10.1ms 61%\nCLK 1020/768 MHz\nSND 40ms skip 0\n100% noAA 16:9");
    platform::g_pc_overlay_text.clear();
}

TEST_F(Diagnostics, ExeStateHashesTheStateBytesOnceInARace) {
    settings = settings_of({{"VLR_HOST_EXE_STATE", "1"}});
    EXPECT_EQ(poll().find("exe-state"), std::string::npos);
    context->mode.current = 16;
    platform::NativeRaceRobots& robots = context->race.robots;
    // With these blocks emptied, the single byte 'a' stored below is all that the robots hash
    // covers, so its result can be compared with the known FNV-1a value of "a".
    for (auto* block : {&robots.motion.tables, &robots.display_state, &robots.display_blocks[2], &robots.display_blocks[3]})
        block->clear();
    robots.display_blocks[2] = {'a'};
    platform::PcParticleState& p = context->particles;
    p.data[5] = 'p';
    // A byte at the very end of the second work area makes the hash differ if the last byte is
    // left out.
    p.second.back() = 's';
    p.tire_marks[59] = 't';
    const std::string out = poll();
    // Takes the running hash as an argument, so several blocks can be chained as one stream: data,
    // then work, then second. The order matters, because FNV-1a gives another result for the same
    // bytes in another order.
    auto fnv = [](std::uint32_t h, const auto& bytes) {
        for (const std::uint8_t b : bytes) h = (h ^ b) * 16777619u;
        return h;
    };
    // FNV-1a of "a"; of the particle data, work areas and tyre-mark table.
    char expected[96];
    std::snprintf(expected, sizeof expected, "exe-state robots=e40c292c particles=%08x tire-marks=%08x\n",
                  fnv(fnv(fnv(2166136261u, p.data), p.work), p.second), fnv(2166136261u, p.tire_marks));
    EXPECT_NE(out.find(expected), std::string::npos) << out;
    EXPECT_EQ(occurrences(polls(3), "exe-state"), 0u);
}

TEST_F(Diagnostics, StatusLineShowsTheContextWords) {
    auto& owner = context->frontend.object_arena;
    driving::Bytes::store32(owner.data() + 1168, 3);
    driving::Bytes::store32(owner.data() + 1156, 1);
    driving::Bytes::store32(owner.data() + 0, 14);
    // Distinct values go into the words so that two fields swapped in the line would show. The
    // third class number is left alone and prints as 4294967295.
    context->frontend.welcome.welcome_state = 0x2A;
    context->start.start_flag = 1;
    context->start.step = 65;
    context->start.owner = 2;
    context->start.first_missing_service = 0x49BA80;
    context->start.next_service = 0x43DBA0;
    context->start.fail_count = 5;
    context->words.game_byte_43f870 = 1;
    context->mode.requested = 16;
    context->frontend.event.ui_reported = 0x4E0000;
    context->frontend.event.missing = 0x4C5180;
    context->frontend.service.stack_missing = 0x444FE0;
    context->frontend.event.current_class = 21;
    context->frontend.screens.building_class = 22;
    context->frontend.screens.title_missing = 0x4D86F0;
    EXPECT_EQ(runtime::host_status_line(*context),
              "mode=32 child=3 depth=1 welcome=2a start=1/65 owner=2 missing=49ba80/43dba0/5 game=1/16 "
              "ui_missing=4e0000 key=4c5180/444fe0 cl=21/22/4294967295 title=14/4d86f0");
}

TEST_F(Diagnostics, TraceStatusLineIsPrintedOnChangeOrPress) {
    settings = settings_of({{"VLR_HOST_TRACE", "1"}});
    context->words.status_texts[0] = "title";
    context->words.status_texts[1] = "ready";
    const std::string status = runtime::host_status_line(*context);
    const std::string first = poll();
    // The traced poll can print other lines as well, so this searches for the status line instead
    // of comparing the whole output.
    EXPECT_NE(first.find("[0] " + status + " down=0 title | ready\n"), std::string::npos) << first;
    EXPECT_EQ(poll().find(status), std::string::npos);
    // Nothing in the status has changed since the last print; the pressed bits alone bring the
    // line back, and they are shown in hexadecimal as down=400.
    const std::string pressed = poll(0x400);
    EXPECT_NE(pressed.find("[2] " + status + " down=400 title | ready\n"), std::string::npos) << pressed;
    context->start.step = 3;
    EXPECT_NE(poll().find("[3] mode=32 child=0 depth=0 welcome=0 start=1/3 "), std::string::npos);
    // Live profiling runs the block as well.
    settings = HostDiagnosticSettings{};
    context->start.step = 4;
    // With the trace off and no live profiling the new step is neither printed nor marked as seen,
    // so the next poll, which is live, still prints it as a change.
    EXPECT_EQ(poll().find("start=1/4"), std::string::npos);
    EXPECT_NE(poll(0, true).find("start=1/4"), std::string::npos);
}

TEST_F(Diagnostics, PoolZeroPrintsEveryPoll) {
    settings = settings_of({{"VLR_HOST_POOL", "0"}});
    platform::FrontendSprite* slot = context->frontend.sprites.get(70);
    slot->in_use = 1;
    slot->shown = 0;
    slot->token = 0x2C0005;
    slot->control = 1;
    slot->frame_time = 12.4f;
    for (unsigned i = 0; i < 3; ++i) {
        // The value 0 is turned into a period of 1, so polls 0, 1 and 2 all list the slot. A
        // hidden sprite is listed too, with a mark, as long as it is in use.
        const std::string out = poll(0, true);
        EXPECT_NE(out.find("[" + std::to_string(i) + "] mode 32 pool: 70:002c0005(hidden) m1 f12\n"),
                  std::string::npos)
            << out;
    }
    settings.pool_period = 100;  // the value 1
    // This is poll 3, which is not a multiple of 100.
    EXPECT_EQ(poll(0, true).find("pool:"), std::string::npos);
}

TEST_F(Diagnostics, TheTracesSoundStatusIsPrintedEverySixtyPollsOfARaceOnly) {
    settings = settings_of({{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_SOUND", "1"}});
    const std::string status = platform::native_race_sound_status(*context);
    // Searching for an empty string succeeds at position 0, so an empty status would make the
    // searches below meaningless.
    ASSERT_FALSE(status.empty());
    // Polls 0 to 60 include two sixty-poll beats, 0 and 60, so the silence comes from the mode.
    const std::string menus = polls(61);  // mode 32
    EXPECT_EQ(menus.find(status), std::string::npos) << menus;
    context->mode.current = 16;
    // These are polls 61 to 121, in which 120 is the only multiple of sixty.
    const std::string race = polls(61);
    EXPECT_NE(race.find("[120] " + status + "\n"), std::string::npos) << race;
    EXPECT_EQ(race.find("[119] " + status), std::string::npos) << race;
}

TEST_F(Diagnostics, ActiveEventDumpListsOpenSlotsAtMostFourTimesInARace) {
    settings = settings_of({{"VLR_HOST_TRACE", "1"}});
    context->mode.current = 16;
    driving::PcEventSlot& slot = context->events.slots[405];
    slot.flags = driving::kEventRunning;
    slot.event_id = 0x195;
    slot.init = 0x49E490;
    slot.control = 0x49E4A0;
    slot.display = 0x49E4B0;
    slot.destructor = 0x49E4C0;
    // The key packs two 32-bit numbers, the upper one 7 and the lower one the callback address.
    // The dump prints them apart, with the count, as "7/4a0000 x3".
    host.unhandled_callbacks[(std::uint64_t{7} << 32) | 0x4A0000] = 3;
    // Six hundred polls hold ten sixty-poll beats, 0 to 540, so four dumps show the cap at work
    // and not the end of the run.
    const std::string out = polls(600);
    EXPECT_EQ(occurrences(out, "active events:"), 4u);
    EXPECT_NE(out.find("[0] active events: 405/195 f2 s0(49e490,49e4a0,49e4b0,49e4c0)\n  unhandled callbacks: "
                       "7/4a0000 x3\n  preview car: "),
              std::string::npos)
        << out.substr(0, 600);
    // A listed poll dumps in any mode.
    diagnostics = HostDiagnostics{};
    // The list carries a comma at both ends, so a poll number can be matched with its commas and 3
    // is not found inside 13.
    settings.all_events = ",3,";
    context->mode.current = 32;
    host.input_polls = 0;
    const std::string listed = polls(5);
    EXPECT_EQ(occurrences(listed, "active events:"), 1u);
    EXPECT_NE(listed.find("[3] active events:"), std::string::npos);
}

// The race trace reads the player car from its work and its runner: the
// car line its place, speed, gear and engine speed, the dump's player car
// section its counters, pedals, missing children, fault and creation queue.
TEST_F(Diagnostics, TheRaceTraceShowsThePlayerCarsWorkAndRunner) {
    settings = settings_of({{"VLR_HOST_TRACE", "1"}});
    context->mode.current = 16;
    // A view over the context's own bytes: the values stored through it are what the poll reads.
    // The offsets below are bytes from the start of the player car's work.
    driving::Bytes work(context->frontend.g_7804b0.data(), context->frontend.g_7804b0.size());
    work.putf(20, 1.5f);
    work.putf(24, 0.25f);
    work.putf(28, -16.0f);
    work.putf(452, 0.125f);
    work.put32(520, 2);
    // The engine speed is held in radians per second and printed in revolutions per minute: 100 *
    // 60 / (2 * pi) = 954.9.
    work.putf(540, 100.0f);
    platform::RaceCarWorld& car = context->race.car_world;
    car.run_count = 7;
    car.input.analog.current.steer = -3;
    car.input.analog.current.accel = 255;
    // The counts are kept by the missing child's address, so this entry prints as "4a4010 x2".
    car.misses[0x4A4010] = 2;
    car.fault_address = 0x502C90;
    car.fault_message = "no driving data";
    context->car_events.counters.player_car_inits = 1;
    const std::string out = polls(61);
    EXPECT_NE(out.find("[0] car pos=(1.500,0.250,-16.000) speed=0.1250 gear=2 rpm=954.9 "), std::string::npos) << out;
    EXPECT_NE(out.find("\n  player car: inits=1 runs=7 display_failures=0 input=-3/255/0 missing: 4a4010 x2 "
                       "fault=502c90 no driving data\n"),
              std::string::npos)
        << out;
}

// The racers dump comes once, at the first traced poll of a race, and not
// in the menus; the polls after it, before any event dump, print no other.
TEST_F(Diagnostics, TheRacersAreDumpedOnceAtTheRacesFirstTracedPoll) {
    settings = settings_of({{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_RACERS", "1"}});
    // The models line lists the positions of the entries in use and not their contents: 0x51 at
    // index 3 and 0xFF at index 5 print as "3 5".
    context->start.g_8367c0[3] = 0x51;
    context->start.g_8367c0[5] = 0xFF;
    host.input_polls = 1;  // off the sixty-poll beat of the event dumps
    EXPECT_EQ(occurrences(polls(3), "racers count="), 0u);  // mode 32
    context->mode.current = 16;
    // Polls 4 to 23 contain no sixty-poll beat, so no event dump can come first and stop the
    // racers dump.
    const std::string race = polls(20);
    EXPECT_EQ(occurrences(race, "racers count="), 1u) << race;
    EXPECT_NE(race.find("racers count=0 special=0 cfg=0:\nmodels 8367C0: 3 5\n"), std::string::npos) << race;
}

// Once the events have been dumped the racers dump does not come: a race
// entered after an ending's event dump prints none.
TEST_F(Diagnostics, NoRacersDumpAfterAnEventDump) {
    settings = settings_of({{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_RACERS", "1"}});
    context->mode.current = 24;
    // An ending dumps its events at poll 300 but not at 240, so the count starts right on that
    // beat.
    host.input_polls = 300;
    const std::string ending = poll();
    // The rest of the test depends on this dump having happened. Without it, the missing racers
    // dump below would have another cause.
    EXPECT_EQ(occurrences(ending, "[300] active events:"), 1u) << ending;
    context->mode.current = 16;
    host.input_polls = 301;
    const std::string race = polls(20);
    EXPECT_EQ(occurrences(race, "racers count="), 0u) << race;
}

TEST_F(Diagnostics, NothingButTheStallDetectorActsWithoutSwitches) {
    const auto licence = context->frontend.g_7c23e0;
    const auto camera = context->frontend.g_79fe10;
    context->mode.current = 16;
    // Frame 1000 is past the frames the goal and camera switches use in these tests, and 400 polls
    // pass the default mode poll of 300, so a switch acting while unset would have had its chance.
    race_frames(1000);
    std::string out = polls(400);
    // The comparison is with the entire output: the mode change is all that may be printed, and no
    // stall line appears in a race.
    EXPECT_EQ(out, "[0] [flow] mode 0 -> 16\n");
    EXPECT_EQ(context->mode.requested, 0u);
    EXPECT_EQ(context->frontend.g_7c23e0, licence);
    EXPECT_EQ(context->frontend.g_79fe10, camera);
    // Without a context nothing is printed at all.
    host.context = nullptr;
    EXPECT_EQ(polls(10), "");
}

// Each switch that forces or prints acts in its modes and on its beat only:
// a row at the mode or poll it acts on, the rows beside it (a mode either
// side, a poll off the beat) printing nothing of it.
TEST_F(Diagnostics, EachSwitchActsInItsModesAndOnItsBeatOnly) {
    struct Row {
        std::map<std::string, std::string> env;
        std::uint32_t mode;
        // The value given to the poll counter before the row's only poll, so it is also the number
        // the printed line would carry.
        unsigned poll;
        const char* line;
        bool printed;
    };
    const Row rows[] = {
        {{{"VLR_HOST_GOAL", "600"}}, 16, 1, "race goal state set", true},
        {{{"VLR_HOST_GOAL", "600"}}, 15, 1, "race goal state set", false},
        {{{"VLR_HOST_GOAL", "600"}}, 17, 1, "race goal state set", false},
        {{{"VLR_HOST_CAMERA", "3FC:600"}}, 16, 1, "host: camera +3FC = 1", true},
        {{{"VLR_HOST_CAMERA", "3FC:600"}}, 17, 1, "host: camera +3FC = 1", false},
        {{{"VLR_HOST_SKIP_ENDING", "1"}}, 24, 1, "ending mode 24 skipped to 25", true},
        {{{"VLR_HOST_SKIP_ENDING", "1"}}, 23, 1, "ending mode 24 skipped to 25", false},
        {{{"VLR_HOST_SKIP_ENDING", "1"}}, 25, 1, "ending mode 24 skipped to 25", false},
        {{{"VLR_HOST_TRACE", "1"}}, 18, 30, "] car pos=(", true},
        {{{"VLR_HOST_TRACE", "1"}}, 17, 30, "] car pos=(", false},
        {{{"VLR_HOST_TRACE", "1"}}, 19, 60, " | override d8=", true},
        {{{"VLR_HOST_TRACE", "1"}}, 19, 30, " | override d8=", false},
        {{{"VLR_HOST_TRACE", "1"}}, 18, 60, " | override d8=", false},
        {{{"VLR_HOST_TRACE", "1"}}, 24, 300, "active events:", true},
        {{{"VLR_HOST_TRACE", "1"}}, 24, 240, "active events:", false},
        {{{"VLR_HOST_TRACE", "1"}}, 23, 300, "active events:", false},
        {{{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_START_EVENTS", "1"}}, 13, 60, "active events:", true},
        {{{"VLR_HOST_TRACE", "1"}}, 13, 60, "active events:", false},
        {{{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_START_EVENTS", "1"}}, 14, 60, "active events:", false},
        {{{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_DISPLAY", "49E4B0"}}, 32, 120, "] mode 32 event 405/195 f2 ", true},
        {{{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_DISPLAY", "49E4B0"}}, 32, 90, "] mode 32 event 405/195 f2 ", false},
        {{{"VLR_HOST_TRACE", "1"}, {"VLR_HOST_DISPLAY", "49E4B1"}}, 32, 120, "] mode 32 event 405/195 f2 ", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.env.begin()->second) + " mode " + std::to_string(row.mode) + " poll " +
                     std::to_string(row.poll));
        // A new context and new diagnostics for the row keep the once-only marks and dump counts
        // of earlier rows from hiding a line.
        context = std::make_unique<platform::NativeRuntimeContext>();
        host.context = context.get();
        diagnostics = HostDiagnostics{};
        settings = settings_of(row.env);
        context->mode.current = row.mode;
        // Matches the frame in the goal and camera rows, so those are due at once and only the
        // mode decides whether they act.
        race_frames(600);
        // The same open slot is present in all rows. Where an event line is expected to be
        // missing, the mode, the beat or the routine address is the reason, not an empty table.
        driving::PcEventSlot& slot = context->events.slots[405];
        slot.flags = driving::kEventRunning;
        slot.slot_number = 405;
        slot.event_id = 0x195;
        slot.display = 0x49E4B0;
        host.input_polls = row.poll;
        const std::string out = poll();
        // Comparing the two truth values checks both directions: a line that is missing where it
        // is due, and one printed where it is not.
        EXPECT_EQ(out.find(row.line) != std::string::npos, row.printed) << out;
    }
    // Without a context every switch on prints and forces nothing.
    settings = settings_of({{"VLR_HOST_EXE_STATE", "1"}, {"VLR_HOST_GOAL", "0"}, {"VLR_HOST_GOAL_COURSE", "1"},
                            {"VLR_HOST_UNLOCK", "0"}, {"VLR_HOST_CAMERA", "0:0"}, {"VLR_HOST_MODE", "18:0"},
                            {"VLR_HOST_SKIP_ENDING", "1"}, {"VLR_HOST_TRACE", "1"}});
    diagnostics = HostDiagnostics{};
    host.context = nullptr;
    host.input_polls = 0;
    EXPECT_EQ(polls(2), "");
}

}  // namespace

namespace {

using namespace velora;

// The race area's map holds the race's own rows (the context's blocks the
// game reaches elsewhere are not in it); the status lines are those of a
// fresh race.
TEST(HostDiagnosticStandIns, RaceAreaMapHoldsTheRaceRowsAndTheStatusTexts) {
    auto context = std::make_unique<platform::NativeRuntimeContext>();
    platform::set_guest_word(context->race.g_7d2e80, 1234);
    platform::PcRaceMemory& memory = platform::native_race_area_memory(*context);
    // Asking twice for the same context gives one map, so a range mapped through one reference is
    // also seen through the other.
    EXPECT_EQ(&memory, &platform::native_race_area_memory(*context));
    EXPECT_EQ(memory.u32(0x7D2E80), 1234u);
    // The write through the map is read back from the context's own word, so the map is a view of
    // that storage and not a copy that would need syncing.
    memory.put32(0x7D2E80, 5);
    EXPECT_EQ(platform::guest_word(context->race.g_7d2e80), 5u);
    // The race frame word lies outside this map. Reading it throws instead of returning 0, so a
    // wrong address cannot pass for an empty value.
    EXPECT_THROW(memory.u32(0x8367F4), platform::PcRaceUnmapped);
    // The first field shows the 5 written through the map above; the rest are the values of a race
    // in which nothing has run yet.
    EXPECT_EQ(platform::native_race_area_status(*context),
              "area 7D2E80=5 7D2E88=0 7D2D80=0 7D306C=0 7D3070=0 init=0 object_events_opened=0 object_ranges_closed=0 "
              "ctl=0/abort 0 disp=0/abort 0 draws=0 | sky init=0 ctl=0/abort 0 disp=0/abort 0 draws=0 banks=0 "
              "skipped=0");
    EXPECT_EQ(platform::native_race_manager_status(*context),
              "manager init=0 ctl=0 disp=0 dest=0 skipped=0 time7D394C=0 flags7D39F0=0 lamp7D38E8=0 over7D38F0=0 "
              "total=0 stage=0 cd=0 avg=0 zone=0 route=00000");
}

}  // namespace
