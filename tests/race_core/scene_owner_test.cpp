// The scene owner's step over a scripted call service: what one call does
// from each code, where it waits, and the calls it makes in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "race/race_core.h"

namespace velora::test_race_core {
namespace {

using platform::SceneOwnerCalls;
using platform::SceneOwnerInputs;
using platform::scene_owner_49ba80;
using Log = std::vector<std::string>;

// Answers: a queue per address first, then a standing answer; the
// readiness routines stand at 1, everything else at 0 (done, no wait).
struct Script {
    Log log;
    std::map<std::uint32_t, std::deque<std::uint32_t>> queued;
    std::map<std::uint32_t, std::uint32_t> standing = {
        {0x448980, 1}, {0x4F21B0, 1}, {0x42DF90, 1}, {0x4299A0, 1}};
    bool toggle_ready = false;  // 0x448980 alternates 0, 1, 0, ...
    unsigned ready_calls = 0;

    static std::string text(std::uint32_t x86, std::uint32_t first, const std::array<std::uint32_t, 3>& rest) {
        char t[96];
        if (first == 0 && rest[0] == 0 && rest[1] == 0 && rest[2] == 0)
            std::snprintf(t, sizeof t, "%X", x86);
        else
            std::snprintf(t, sizeof t, "%X(%X;%X,%X,%X)", x86, first, rest[0], rest[1], rest[2]);
        return t;
    }
    static std::uint32_t answer(void* user, std::uint32_t x86, std::uint32_t first,
                                const std::array<std::uint32_t, 3>& rest) {
        Script& s = *static_cast<Script*>(user);
        s.log.push_back(text(x86, first, rest));
        if (x86 == 0x448980 && s.toggle_ready) return (s.ready_calls++ % 2) == 1 ? 1 : 0;
        auto q = s.queued.find(x86);
        if (q != s.queued.end() && !q->second.empty()) {
            const std::uint32_t v = q->second.front();
            q->second.pop_front();
            return v;
        }
        auto it = s.standing.find(x86);
        return it == s.standing.end() ? 0u : it->second;
    }
    SceneOwnerCalls calls() { return SceneOwnerCalls{this, &Script::answer}; }
    std::uint32_t step(std::uint32_t& code, const SceneOwnerInputs& in) {
        log.clear();
        const SceneOwnerCalls c = calls();
        return scene_owner_49ba80(code, in, c);
    }
};

SceneOwnerInputs inputs(std::uint32_t mode, std::uint32_t kind = 0) {
    SceneOwnerInputs in;
    in.mode = mode;
    in.race_kind = kind;
    return in;
}

TEST(SceneOwner, CodesOutsideTheSequenceOnlyTick) {
    for (std::uint32_t code : {0u, 4u, 10u, 11u, 18u, 30u, 44u, 45u, 57u, 60u, 64u, 1000u}) {
        Script s;
        std::uint32_t c = code;
        EXPECT_EQ(s.step(c, inputs(0)), 0u) << code;
        EXPECT_EQ(c, code);
        EXPECT_EQ(s.log, Log{"440D90"});
    }
    Script s;
    std::uint32_t c = 56;
    EXPECT_EQ(s.step(c, inputs(0)), 1u);
    EXPECT_EQ(s.log, Log{"440D90"});
    EXPECT_EQ(c, 56u);
    // 32, the first of its run after the gap 30..31, is inside: its asset,
    // then 33's wait.
    Script t;
    t.queued[0x448980] = {0};
    c = 32;
    EXPECT_EQ(t.step(c, inputs(0)), 0u);
    EXPECT_EQ(t.log, (Log{"440D90", "4999A0", "4962A0", "49B3F0(E;8,0,0)", "448980"}));
    EXPECT_EQ(c, 33u);
}

TEST(SceneOwner, AnEmptyServiceRaisesBadFunctionCall) {
    std::uint32_t c = 5;
    const SceneOwnerCalls empty{};
    EXPECT_THROW(scene_owner_49ba80(c, inputs(0), empty), std::bad_function_call);
}

TEST(SceneOwner, ModeThreeSkipsTheRecordedCarsAndTheNextCallRunsFromEight) {
    Script s;
    std::uint32_t c = 6;
    EXPECT_EQ(s.step(c, inputs(3)), 0u);
    EXPECT_EQ(c, 8u);
    EXPECT_EQ(s.log, Log{"440D90"});
    // From 8 on, scene 61 in mode 3 needs the branch flag: it waits there.
    EXPECT_EQ(s.step(c, inputs(3)), 0u);
    EXPECT_EQ(c, 61u);
    EXPECT_EQ(s.log, (Log{"440D90", "44FCE0(0;1,0,0)", "43DB00", "43DB00(0;1,0,0)"}));
    for (std::uint32_t mode : {3u, 4u}) {
        c = 61;
        EXPECT_EQ(s.step(c, inputs(mode)), 0u);
        EXPECT_EQ(c, 61u);
        EXPECT_EQ(s.log, Log{"440D90"});
    }
}

TEST(SceneOwner, GhostsAndRecordedCarsByMode) {
    Script s;
    s.standing[0x48B140] = 0x1FF;
    s.standing[0x48B180] = 2;
    s.standing[0x48B1A0] = 3;
    s.standing[0x44FCE0] = 0;
    std::uint32_t c = 5;
    // Mode 0 runs the recorded-car tables and load, then on to 61; outside
    // modes 3 and 4 with no race flags the lanes are not admitted.
    s.queued[0x42DF90] = {0};
    s.step(c, inputs(0));
    EXPECT_EQ(c, 62u);
    const Log head(s.log.begin(), s.log.begin() + 14);
    EXPECT_EQ(head, (Log{"440D90", "48B140", "48B180", "48B1A0", "480FE0(0;FF,3,2)", "48B140", "48B180", "48B1A0",
                         "481230(0;FF,3,2)", "440D90", "44FCE0(0;1,0,0)", "43DB00", "43DB00(0;1,0,0)", "4957F0"}));
    Script g;
    std::uint32_t d = 6;
    g.queued[0x42DF90] = {0};
    g.step(d, inputs(7));
    const Log ghosts(g.log.begin(), g.log.begin() + 4);
    EXPECT_EQ(ghosts, (Log{"440D90", "467AC0", "4686C0", "440D90"}));
}

TEST(SceneOwner, LaneAdmissionNeedsBothLanes) {
    SceneOwnerInputs in = inputs(4);
    in.branch_flag = 1;
    in.lane2_key = 0x22;
    in.lane3_key = 0x33;
    Script s;
    s.queued[0x43DBA0] = {0, 1};  // lane 3 not yet
    std::uint32_t c = 61;
    EXPECT_EQ(s.step(c, in), 0u);
    EXPECT_EQ(c, 61u);
    EXPECT_EQ(s.log, (Log{"440D90", "43DBA0(0;22,2,0)", "43DBA0(0;33,3,0)"}));
    s.queued[0x42DF90] = {0};
    EXPECT_EQ(s.step(c, in), 0u);
    EXPECT_EQ(c, 62u);
    EXPECT_EQ(s.log[3], "49B390(2B;8,0,0)");
}

// The loader requests of scene 62 (for 0x49B3C0), by mode and by the
// answers of 0x4957F0, 0x4B00D0, 0x55A930, 0x46C520 and 0x44C2D0.
TEST(SceneOwner, LoaderRequests) {
    const struct Case {
        std::uint32_t mode, f7f0, b00d0, session, e, course;
        Log requests;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, {"2B", "11"}},
        {3, 0, 0, 0, 0, 0, {"2B", "2D", "11"}},
        {0, 1, 0, 0, 0, 0, {"2B", "2D", "3E", "11"}},
        {0, 0, 1, 0, 0, 0, {"2B", "2D", "11"}},
        {0, 0, 0, 1, 0, 0, {"2B", "46", "40", "11"}},
        {0, 0, 0, 1, 1, 0, {"2B", "46", "3F", "11"}},
        {0, 0, 0, 1, 2, 0, {"2B", "46", "41", "11"}},
        {0, 0, 0, 1, 3, 0, {"2B", "46", "11"}},
        {7, 0, 0, 0, 0, 0, {"2B", "4A", "11"}},
        {0, 0, 0, 0, 0, 28, {"2B", "11", "3C"}},
    };
    for (const Case& k : cases) {
        Script s;
        s.standing[0x4957F0] = k.f7f0;
        s.standing[0x4B00D0] = k.b00d0;
        s.standing[0x55A930] = k.session;
        s.standing[0x46C520] = k.e;
        s.standing[0x44C2D0] = k.course;
        s.standing[0x48B140] = 0x105;
        s.standing[0x4BABE0] = 0x11;
        s.queued[0x42DF90] = {1, 0};
        std::uint32_t c = 62;
        s.step(c, inputs(k.mode));
        EXPECT_EQ(c, 20u);
        Log requests;
        for (const std::string& l : s.log)
            if (l.rfind("49B3C0(", 0) == 0) requests.push_back(l.substr(7, l.find(';') - 7));
        EXPECT_EQ(requests, k.requests) << k.mode << " " << k.session << " " << k.e;
        EXPECT_NE(std::find(s.log.begin(), s.log.end(), "4BABE0(0;5,0,0)"), s.log.end());
        // 0x4B00D0 is asked only when neither the mode nor 0x4957F0 decides.
        const bool asked = std::find(s.log.begin(), s.log.end(), "4B00D0") != s.log.end();
        EXPECT_EQ(asked, k.mode != 3 && k.f7f0 == 0);
        EXPECT_EQ(std::find(s.log.begin(), s.log.end(), "49B3C0(3C;9,0,0)") != s.log.end(), k.course == 28);
    }
}

TEST(SceneOwner, FortyThreeRunsStraightOnIntoTheMotionRequest) {
    Script s;
    s.queued[0x448980] = {1, 0};
    std::uint32_t c = 43;
    EXPECT_EQ(s.step(c, inputs(1)), 0u);
    EXPECT_EQ(c, 47u);
    EXPECT_EQ(s.log, (Log{"440D90", "448980", "4F21B0", "4999A0(1;0,0,0)", "4962A0", "49B420(22;1,0,0)", "448980"}));
    // The plain check holds: no motion request.
    Script p;
    p.standing[0x4962A0] = 0x100;  // only the low byte counts
    p.queued[0x448980] = {1, 0};
    c = 43;
    p.step(c, inputs(1));
    EXPECT_NE(std::find(p.log.begin(), p.log.end(), "49B420(22;1,0,0)"), p.log.end());
    Script q;
    q.standing[0x4999A0] = 1;
    q.queued[0x448980] = {1, 0};
    c = 43;
    q.step(c, inputs(1));
    EXPECT_EQ(q.log, (Log{"440D90", "448980", "4F21B0", "4999A0(1;0,0,0)", "448980"}));
}

TEST(SceneOwner, SoundBanksByMode) {
    const struct Case {
        std::uint32_t mode;
        const char* first;
        const char* second;
    } cases[] = {{0, "899E", "8103"}, {1, "899E", "8103"}, {2, "899F", "8102"}, {4, "89A0", "869B"},
                 {5, "899F", "8196"}, {6, "89A0", "869B"}, {7, "899E", "8103"}};
    for (const Case& k : cases) {
        Script s;
        std::uint32_t c = 63;
        EXPECT_EQ(s.step(c, inputs(k.mode)), 1u);
        EXPECT_EQ(c, 56u);
        EXPECT_EQ(s.log, (Log{"440D90", "427700(0;1,0,0)", std::string("427700(0;") + k.first + ",0,0)",
                              std::string("427700(0;") + k.second + ",0,0)", "427700(0;207,0,0)"}))
            << k.mode;
    }
    // A refused request waits at 63 and asks nothing more.
    Script s;
    s.queued[0x427700] = {0, 5};
    std::uint32_t c = 63;
    EXPECT_EQ(s.step(c, inputs(6)), 0u);
    EXPECT_EQ(c, 63u);
    EXPECT_EQ(s.log, (Log{"440D90", "427700(0;1,0,0)", "427700(0;89A0,0,0)"}));
}

// A whole preparation from 5 with readiness that answers 0 at every other
// ask: each call stops only where the sequence waits, and the work runs in
// the order of the sequence, once.
TEST(SceneOwner, AWholePreparationPerMode) {
    // 8: mode 3 and mode 6 leave scene 6 for 8 and stop there once.
    const std::set<std::uint32_t> waits = {8, 21, 23, 25, 27, 29, 33, 35, 37, 39, 41, 43, 47, 49, 50, 52};
    for (std::uint32_t mode : {0u, 3u, 6u, 7u}) {
        Script s;
        s.toggle_ready = true;
        s.standing[0x48B180] = 2;
        SceneOwnerInputs in = inputs(mode, mode == 6 ? 1 : 0);
        in.branch_flag = 1;
        in.course_extra = 0x99;
        std::uint32_t c = 5;
        Log all;
        std::vector<std::uint32_t> stops;
        std::uint32_t done = 0;
        for (int call = 0; call < 100 && done == 0; ++call) {
            done = s.step(c, in);
            all.insert(all.end(), s.log.begin(), s.log.end());
            if (done == 0) {
                stops.push_back(c);
                EXPECT_TRUE(waits.count(c) == 1) << "mode " << mode << " stopped at " << c;
            }
        }
        EXPECT_EQ(done, 1u);
        EXPECT_EQ(c, 56u);
        EXPECT_FALSE(stops.empty());
        // Order of the milestones, each once.
        std::vector<std::string> milestones = {"44FCE0(0;1,0,0)", "4276B0", "49B870", "44A080", "44C2E0",
                                               "4EFD20(0;99,0,0)", "49A650", "47F110"};
        if (mode == 0) milestones.insert(milestones.begin(), {"480FE0(0;0,0,2)", "481230(0;0,0,2)"});
        if (mode == 7) milestones.insert(milestones.begin(), {"467AC0", "4686C0"});
        if (mode == 3) milestones.insert(milestones.begin() + 1, "43DBA0(0;0,2,0)");
        std::size_t at = 0;
        for (const std::string& m : milestones) {
            const auto it = std::find(all.begin() + static_cast<std::ptrdiff_t>(at), all.end(), m);
            ASSERT_NE(it, all.end()) << "mode " << mode << " " << m;
            EXPECT_EQ(std::count(all.begin(), all.end(), m), 1) << "mode " << mode << " " << m;
            at = static_cast<std::size_t>(it - all.begin());
        }
        for (const char* absent : {"467AC0", "480FE0(0;0,0,2)"})
            if ((mode != 7 && std::string(absent) == "467AC0") || (mode != 0 && std::string(absent) != "467AC0")) {
                EXPECT_EQ(std::count(all.begin(), all.end(), absent), 0) << mode << " " << absent;
            }
        // The race kind chooses the motion group of scene 48.
        EXPECT_EQ(std::count(all.begin(), all.end(), mode == 6 ? "49B420(17;9,0,0)" : "49B420(21;9,0,0)"), 1);
        // Nothing runs after the last bank.
        EXPECT_EQ(all.back(), "427700(0;207,0,0)");
    }
}

// Each wait of the preparation: the step stores its own code again and ends
// on the call that refused; the row of mode 1 whose 0x4962A0 answers 1 runs
// on past the course loads to the end.
TEST(SceneOwner, EachStepWaitsOnItsOwnAnswer) {
    const struct Case {
        std::uint32_t code, mode;
        std::map<std::uint32_t, std::deque<std::uint32_t>> queued;
        std::uint32_t after, result;
        const char* last;
    } cases[] = {
        {21, 0, {{0x42DF90, {0}}}, 21, 0, "42DF90"},
        {21, 0, {{0x4299A0, {0}}}, 21, 0, "4299A0"},
        {21, 0, {{0x427700, {1}}}, 21, 0, "427700(0;45A7,0,0)"},
        {21, 0, {{0x427700, {0, 1}}}, 21, 0, "427700(0;1,0,0)"},
        {22, 0, {{0x4299A0, {0}}}, 22, 0, "4299A0"},
        {52, 0, {{0x42DF90, {0}}}, 52, 0, "42DF90"},
        {52, 0, {{0x4299A0, {0}}}, 52, 0, "4299A0"},
        {9, 0, {{0x43DBA0, {1}}}, 9, 0, "43DBA0"},
        {13, 0, {{0x44AA80, {1}}}, 13, 0, "44AA80"},
        {15, 0, {{0x44C310, {1}}}, 15, 0, "44C310"},
        {15, 0, {{0x44C310, {0, 1}}}, 15, 0, "44C310(0;0,1,0)"},
        {17, 0, {{0x4F10D0, {1}}}, 17, 0, "4F10D0"},
        {17, 2, {{0x45C470, {0x99}}, {0x4F10D0, {1}}}, 17, 0, "4F10D0(0;99,0,0)"},  // the quest's object file
        {17, 0, {{0x4F0430, {1}}}, 17, 0, "4F0430"},
        {17, 1, {{0x46FE50, {1}}}, 17, 0, "46FE50(0;0,0,B)"},
        {17, 1, {{0x4EFB50, {1}}}, 17, 0, "4EFB50(0;0,D,0)"},
        {17, 1, {{0x4EFAF0, {1}}}, 17, 0, "4EFAF0(0;0,F,0)"},
        {17, 1, {{0x4962A0, {1}}}, 56, 1, "427700(0;207,0,0)"},
        {54, 0, {{0x47F110, {1}}}, 54, 0, "47F110"},
        {63, 0, {{0x427700, {1}}}, 63, 0, "427700(0;1,0,0)"},
        {63, 0, {{0x427700, {0, 0, 0, 1}}}, 63, 0, "427700(0;207,0,0)"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.code << " mode " << k.mode << " " << k.last);
        Script s;
        s.queued = k.queued;
        std::uint32_t c = k.code;
        EXPECT_EQ(s.step(c, inputs(k.mode)), k.result);
        EXPECT_EQ(c, k.after);
        ASSERT_FALSE(s.log.empty());
        EXPECT_EQ(s.log.back(), k.last);
        const bool loads = std::find(s.log.begin(), s.log.end(), "46FE50(0;0,0,B)") != s.log.end();
        EXPECT_EQ(loads, k.mode == 1 && k.after == 17);
    }
}

}  // namespace
}  // namespace velora::test_race_core
