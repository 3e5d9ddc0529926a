// The stage step over the scripted call service: a whole cycle frame by
// frame with its exact call log, and each edge case as a call log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race_area/race_area_stage.h"
#include "stage_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using test_race_area::StageFixture;

// Racing (area state 20) on record 1 with a full load record; the words of
// the previous cycle's resources are 0x31..0x34.
struct StageStep : ::testing::Test, StageFixture {
    static constexpr std::uint32_t kRecord1 = kTable + 120;
    static constexpr std::uint32_t kLoad1 = kLoads + 256;

    StageStep() {
        memory.put32(0x7D2E80, 20);
        memory.put32(0x7D2E88, 20);
        memory.put32(0x7D3188, kRecord1);
        memory.put32(kRecord1 + 104, 5);
        const std::uint32_t load[][2] = {{4, 0x21}, {12, 0x5F1000}, {16, 0x29}, {48, 0x5F3000}, {52, 0x5F4000},
                                         {96, 0x23}};
        for (const auto& w : load) memory.put32(kLoad1 + w[0], w[1]);
        const std::uint32_t previous[][2] = {{0x7D3170, 0x31}, {0x7D31D8, 0x32}, {0x7D2E78, 0x33}, {0x7D2E60, 0x34}};
        for (const auto& w : previous) memory.put32(w[0], w[1]);
        memory.putf(kLayouts + 256 + 128, 1.0f);
        service.answers[0x450300] = {1, 0};
        service.answers[0x448980] = {1};
    }
    std::uint32_t sub() const { return memory.u32(0x7D2E88); }
    std::string frame() {
        platform::race_area_stage_44cf00(race);
        return service.take();
    }
    void at(std::uint32_t state) { memory.put32(0x7D2E88, state); }
    // Runs a frame into `log`: whether it wrote nothing to guest memory (a
    // waiting or idle frame keeps its sub-state and every word).
    ::testing::AssertionResult still_frame(std::string& log) {
        const auto diff = test_support::GuestDiff::writable(memory);
        log = frame();
        return diff.wrote(test_support::GuestWrites());
    }
};

TEST_F(StageStep, OneWholeCycleFrameByFrame) {
    service.answers[0x4F10D0] = {1, 0};  // the first object file waits once
    struct Frame {
        std::uint32_t after;
        const char* log;
    };
    const Frame frames[] = {
        {1, "440d10(1) 450300 450310 440d30"},
        {3, "440d10(1) 448990(31) 448990(32) 448990(33) 440d30"},
        {4, "440d10(1) 448990(34) 440d30"},
        {7, "440d10(1) 43de50(1) 4f11b0(1) 4f0600(1) 440d30"},
        {11, "440d10(1) 4957f0 48b310 495490 448ad0(21,2) 448ad0(23,2) 440d30"},
        {8, "440d10(1) 448980 440d30"},
        {14, "440d10(1) 4957f0 48b310 495490 43dba0(5f1000,1) 4f10d0(5f3000,1) 440d30"},
        {15, "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 46fe50(1,0) 4f0d10(1) 440d30"},
        {18, "440d10(1) 4efd20(5,1) 440d30"},
        {19, "440d10(1) 48b310 448ad0(4b0,2) 448ad0(19c8,2) 440d30"},
        {20, "440d10(1) 448980 48b310 440d30"},
        {20, "440d10(1) 450300 440d30"},
    };
    for (const Frame& f : frames) {
        EXPECT_EQ(frame(), f.log) << "before " << f.after;
        EXPECT_EQ(sub(), f.after);
    }
    // What the cycle stored: the stage property, the placed stage, the
    // requested ids and the successors' resource rows (12 and 66).
    EXPECT_EQ(memory.u32(0x7D33AC), 201u);
    EXPECT_EQ(memory.u32(0x7D2E78), 0x21u);
    EXPECT_EQ(memory.u32(0x7D31E0), 103u);
    EXPECT_EQ(memory.u32(0x7D3174), 401u);
    EXPECT_EQ(memory.u32(0x7D2E60), 0x23u);
    EXPECT_EQ(memory.u32(0x7D3170), 1200u);
    EXPECT_EQ(memory.u32(0x7D31D8), 6600u);
    EXPECT_EQ(memory.u32(0x7D3064), 0u);
    EXPECT_EQ(memory.u32(0x7D2E84), 1u);
    EXPECT_EQ(memory.u32(0x63685C), 1000u * 301 + 4);  // the stage tables were rebuilt
    EXPECT_EQ(stack.depth, 0);
}

TEST_F(StageStep, EdgeCasesAsCallLogs) {
    {
        SCOPED_TRACE("outside area state 20 only the allocation state");
        memory.put32(0x7D2E80, 17);
        std::string log;
        EXPECT_TRUE(still_frame(log));
        EXPECT_EQ(log, "440d10(1) 440d30");
        memory.put32(0x7D2E80, 20);
    }
    {
        SCOPED_TRACE("idle without the flag changes nothing");
        service.answers[0x450300] = {0};
        std::string log;
        EXPECT_TRUE(still_frame(log));
        EXPECT_EQ(log, "440d10(1) 450300 440d30");
    }
    {
        SCOPED_TRACE("sub-states without a branch act as idle");
        for (std::uint32_t s : {0u, 2u, 5u, 6u, 9u, 10u, 12u, 13u, 16u, 17u, 21u}) {
            at(s);
            std::string log;
            EXPECT_TRUE(still_frame(log)) << s;
            EXPECT_EQ(log, "440d10(1) 450300 440d30") << s;
        }
    }
    {
        SCOPED_TRACE("a network session forces the course mode from the links");
        memory.put32(0x7F94C0, 1);
        // Mode 1 only with the first link alone.
        const std::uint32_t first = memory.u32(kRecord1 + 36);
        ASSERT_NE(first, 0xFFFFFFFFu);
        struct Links {
            std::uint32_t first, second;
            const char* mode;
        };
        for (const Links& k : {Links{first, 0xFFFFFFFF, "1"}, Links{first, 2, "0"}, Links{0xFFFFFFFF, 0xFFFFFFFF, "0"},
                               Links{0xFFFFFFFF, 2, "0"}}) {
            memory.put32(kRecord1 + 36, k.first);
            memory.put32(kRecord1 + 40, k.second);
            at(20);
            service.answers[0x450300] = {1};
            EXPECT_EQ(frame(), std::string("440d10(1) 450300 450310 46c360(") + k.mode + ") 440d30");
        }
        memory.put32(kRecord1 + 36, first);
        memory.put32(kRecord1 + 40, 0xFFFFFFFF);
        memory.put32(0x7F94C0, 0);
    }
    {
        SCOPED_TRACE("resource 547 goes from 4 straight to 20");
        memory.put32(kLoad1 + 4, 547);
        at(4);
        EXPECT_EQ(frame(), "440d10(1) 43de50(1) 4f11b0(1) 4f0600(1) 440d30");
        EXPECT_EQ(sub(), 20u);
        memory.put32(kLoad1 + 4, 0x21);
    }
}

TEST_F(StageStep, LoadsThatWaitRepeatTheirCalls) {
    service.answers[0x43DBA0] = {1, 1, 1, 0};
    at(8);
    for (int i = 0; i < 3; ++i) {
        std::string log;
        EXPECT_TRUE(still_frame(log)) << i;
        EXPECT_EQ(log, "440d10(1) 4957f0 48b310 495490 43dba0(5f1000,1) 440d30");
    }
    service.answers[0x4F10D0] = {1, 0};
    EXPECT_EQ(frame(), "440d10(1) 4957f0 48b310 495490 43dba0(5f1000,1) 4f10d0(5f3000,1) 440d30");
    EXPECT_EQ(sub(), 14u);
    EXPECT_EQ(frame(), "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 46fe50(1,0) 4f0d10(1) 440d30");
    EXPECT_EQ(sub(), 15u);
}

TEST_F(StageStep, RoadTablesOnTheLastStageAndOncePerRace) {
    // Not the last stage: (1, 0) until it answers 0, then never again.
    service.answers[0x46FE50] = {1, 0};
    at(14);
    EXPECT_EQ(frame(), "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 46fe50(1,0) 440d30");
    EXPECT_EQ(frame(), "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 46fe50(1,0) 4f0d10(1) 440d30");
    EXPECT_EQ(memory.u32(0x7D2E84), 1u);
    at(14);
    EXPECT_EQ(frame(), "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 4f0d10(1) 440d30");

    // The last stage: (1, 10) each frame, each after 0x45AEE0 allowed it.
    const std::uint32_t last = kTable + 360;
    memory.put32(0x7D3188, last);
    memory.put32(kLoads + 768 + 48, 0x5F3000);
    memory.put32(kLoads + 768 + 52, 0x5F4000);
    service.answers[0x45AEE0] = {0, 1};
    service.answers[0x46FE50] = {1, 0};
    service.counts.clear();
    at(14);
    EXPECT_EQ(frame(), "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 45aee0 440d30");
    EXPECT_EQ(frame(), "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 45aee0 46fe50(1,a) 440d30");
    EXPECT_EQ(frame(), "440d10(1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 45aee0 46fe50(1,a) 4f0d10(1) 440d30");
    EXPECT_EQ(sub(), 15u);

    // Release on the last stage sets the latch and resets the road tables.
    at(4);
    EXPECT_EQ(frame(), "440d10(1) 43de50(1) 4f11b0(1) 4f0600(1) 46fc30(1) 440d30");
    EXPECT_EQ(memory.u8(0x7D33D0), 1u);
}

TEST_F(StageStep, TheSubstituteTestPicksTheFixedNameAndTheSubstituteResource) {
    play_mode(3);
    at(7);
    EXPECT_EQ(frame(), "440d10(1) 448ad0(29,2) 448ad0(23,2) 440d30");
    EXPECT_EQ(memory.u32(0x7D2E78), 0x29u);
    at(8);
    EXPECT_EQ(frame(), "440d10(1) 43dba0(5a42f4,1) 4f10d0(5f3000,1) 4f0430(5f4000,1) 46fe50(1,0) 4f0d10(1) 440d30");
    EXPECT_EQ(memory.u8(0x7D33D0), 0u);

    // Network: both session words and the predicate.
    play_mode(0);
    memory.put32(0x7F94C0, 1);
    memory.put32(0x7F95A8, 1);
    service.answers[0x46C500] = {1};
    at(7);
    EXPECT_EQ(frame(), "440d10(1) 4957f0 48b310 495490 46c500 448ad0(29,2) 448ad0(23,2) 440d30");
}

// Each reason to take the substitute resource (load word 16) at the
// placement, alone; the network test needs both session words; the last
// stage keeps its own resource (load word 4) whatever the reason.
TEST_F(StageStep, EachReasonForTheSubstituteResource) {
    const std::uint32_t last = kTable + 360;
    memory.put32(kLoads + 768 + 4, 0x41);
    memory.put32(kLoads + 768 + 16, 0x49);
    struct Case {
        const char* what;
        std::uint32_t mode, answer;  // the routine answering 1, or 0
        std::uint32_t session, session2, record, resource;
    };
    const Case cases[] = {
        {"play mode 4", 4, 0, 0, 0, kRecord1, 0x29},
        {"4957F0", 0, 0x4957F0, 0, 0, kRecord1, 0x29},
        {"48B310", 0, 0x48B310, 0, 0, kRecord1, 0x29},
        {"495490", 0, 0x495490, 0, 0, kRecord1, 0x29},
        {"a network without its second word", 0, 0x46C500, 1, 0, kRecord1, 0x21},
        {"nothing", 0, 0, 0, 0, kRecord1, 0x21},
        {"play mode 3 on the last stage", 3, 0, 0, 0, last, 0x41},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        play_mode(k.mode);
        for (const std::uint32_t a : {0x4957F0u, 0x48B310u, 0x495490u, 0x46C500u}) service.answers[a] = {0};
        if (k.answer != 0) service.answers[k.answer] = {1};
        memory.put32(0x7F94C0, k.session);
        memory.put32(0x7F95A8, k.session2);
        memory.put32(0x7D3188, k.record);
        at(7);
        frame();
        EXPECT_EQ(memory.u32(0x7D2E78), k.resource);
        EXPECT_EQ(sub(), 11u);
    }
}

// The two states that wait for the resources to be resident stay until
// 0x448980 answers.
TEST_F(StageStep, TheResidencyWaitsStay) {
    service.answers[0x448980] = {0};
    memory.put32(0x7D3064, 0xA5A5A5A5);  // the word state 11 clears once the resources are in
    for (const std::uint32_t state : {11u, 19u}) {
        at(state);
        std::string log;
        EXPECT_TRUE(still_frame(log)) << state;
        EXPECT_EQ(log, "440d10(1) 448980 440d30");
    }
}

TEST_F(StageStep, SuccessorRowsOfNoneAndOfTheForcedPair) {
    memory.put32(kRecord1 + 36, 0xFFFFFFFF);
    service.answers[0x48B310] = {1};
    service.answers[0x48B350] = {1};
    at(18);
    EXPECT_EQ(frame(), "440d10(1) 48b310 48b350 448ad0(19c8,2) 448ad0(19c8,2) 440d30");
    EXPECT_EQ(memory.u32(0x7D3170), 6600u);
    EXPECT_EQ(memory.u32(0x7D31D8), 6600u);
}

}  // namespace
