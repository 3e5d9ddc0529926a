// The stage state machine with exact call logs: a stage change frame by
// frame from 20 back to 20, and the machine's edge cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "race_area/race_area_stage.h"
#include "stage_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using test_race_area::StageFixture;

// After the init on the start record (a copy of record 0), with resource
// ids in the start layout and a full layout for record 1.
struct Machine : ::testing::Test, StageFixture {
    static constexpr std::uint32_t kLayout1 = kLayouts + 256;

    Machine() {
        const std::uint32_t start[][2] = {{4, 0x11}, {56, 0x12}, {96, 0x13}, {68, 0x14}};
        for (const auto& w : start) memory.put32(kLayouts + w[0], w[1]);
        const std::uint32_t one[][2] = {{4, 0x21},        {56, 0x22},        {96, 0x23},  {68, 0x24},
                                        {12, 0x5F1000},   {32, 0x5F2000},    {100, 0},    {36, 0x31},
                                        {40, 0x32},       {44, 0x33},        {48, 0x5F3000}, {52, 0x5F4000},
                                        {60, 0},          {104, 5},          {108, 6},    {120, 0x77}};
        for (const auto& w : one) memory.put32(kLayout1 + w[0], w[1]);
        std::memcpy(memory.bytes(0x7D30A8, 120).data, memory.bytes(kTable, 120).data, 120);
        platform::race_area_init_44cb00(race);
        service.log.clear();
        service.counts.clear();
        for (std::uint32_t i = 0; i < 16; ++i) memory.putf(0x7D3190 + 4 * i, (i % 5 == 0) ? 1.0f : 0.0f);
        memory.putf(0x7D3190 + 48, 10.0f);
        service.answers[0x4502C0] = {1};
        service.answers[0x450380] = {101};
        service.answers[0x451350] = {0};
        service.answers[0x46C4D0] = {1};
        service.answers[0x42DF90] = {1};
        service.answers[0x4299A0] = {1};
        service.answers[0x448980] = {1};
    }
    std::uint32_t state() const { return memory.u32(0x7D2E80); }
    std::string frame() {
        platform::race_area_control_44e590(race, 0);
        return service.take();
    }
    // The words the stage-change wait and the next-stage choice write that
    // hold what the init left there: each given a value of its own so that
    // its write shows.
    void stale_change_words() {
        memory.putf(0x7D2E6C, 3.0f);              // the fade start
        memory.put32(0x7D33C8, 0xA5A50001);
        memory.put32(0x7D33CC, 0xA5A50002);
        memory.put32(0x7D31DC, 0xA5A50003);      // the record left behind
        memory.put32(0x7D2E7C, 0xA5A50004);      // the branch taken
    }
    // The writes of a frame that goes from state 21 through state 0 to 2
    // on the start record with branch 0 and the stage property p: record
    // 1 current, the start record left behind.
    test_support::GuestWrites change_to_record_1(std::uint32_t same_layout) const {
        return test_support::GuestWrites()
            .f32(0x7D3184, 0.0f)
            .f32(0x7D2E6C, -1.0f)
            .u32(0x7D33C8, 0)
            .u32(0x7D33CC, 0)
            .u32(0x7D31DC, 0x7D30A8)
            .u32(0x7D2E7C, 0)
            .u32(0x7D3188, kTable + 120)
            .u32(0x7D33B4, same_layout)
            .u32(0x7D2E80, 2);
    }
    std::string matrix_hex(std::uint32_t address, std::uint32_t words) const {
        std::string hex;
        char text[12];
        for (std::uint32_t i = 0; i < words; ++i) {
            std::snprintf(text, sizeof text, "%08x ", memory.u32(address + 4 * i));
            hex += text;
        }
        return hex;
    }
};

TEST_F(Machine, AStageChangeFrameByFrameWithLoadsThatWait) {
    service.answers[0x43DBA0] = {1, 1, 0};
    service.answers[0x44C310] = {1, 0};
    service.answers[0x448980] = {0, 0, 1};
    struct Frame {
        const char* log;
        std::uint32_t state;
    } frames[] = {
        {"4502c0 4502d0 450380(8) 451350(c9) 451dd0 448990(11)", 2},
        {"448990(12)", 3},
        {"448990(13)", 4},
        {"4af550", 5},
        {"43de50(0) 44a1a0 4f11b0(0) 4f0600(0) 46fc30(0) 4ef860 4ef850 4299c0(3c) 42dfb0(3c)", 6},
        {"", 7},
        {"43dba0(5f1000,0)", 8},
        {"43dba0(5f1000,0)", 8},
        {"43dba0(5f1000,0) 44c310(5f2000,0)", 9},
        {"44c310(5f2000,0) 46fe50(0,12d) 448ad0(24,a) 448980", 10},
        {"448980", 10},
        {"448980 44aa80(31,32,33)", 16},
        {"451e90 4103a0(1,0) 448ad0(21,9) 448ad0(22,9)", 11},
        {"451e90 448980 448ad0(23,9)", 12},
        {"451e90 448980", 13},
        {"451e90 4afd90(0) 4af570 4afb50 4afb80 4af590 451e90 4f10d0(5f3000,0) 46c4d0 4f0430(5f4000,0) 4f0d10(0)", 15},
        {"451e90 4efb50(5) 4efaf0(6) 42df90 4299a0", 17},
        {"451e90 451e90 448990(14)", 20},
        {"4502c0 4502d0 450380(8)", 21},  // the next change waits: the same stage key
    };
    service.answers[0x4502C0] = {1};
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(frame(), frames[i].log);
        EXPECT_EQ(state(), frames[i].state);
        if (i == 0) {
            EXPECT_EQ(memory.u32(0x7D3188), kTable + 120);
            EXPECT_EQ(memory.u32(0x7D31DC), 0x7D30A8u);
            EXPECT_EQ(memory.u32(0x7D33B4), 0u);
            EXPECT_EQ(memory.u32(0x7D2E5C), 201u);
        }
    }
    EXPECT_EQ(memory.u32(0x7D3120), 0x14u);
    EXPECT_EQ(memory.u32(0x7D2E58), 0x24u);
    EXPECT_EQ(memory.u32(0x7D2E8C), 301u);
    EXPECT_EQ(memory.u32(0x7D3064), 1u);
    EXPECT_EQ(memory.u32(0x7D31D4), 0x77u);
    EXPECT_EQ(memory.u32(0x7D2E70), 2u);
    EXPECT_EQ(memory.u32(0x7D2E74), 2u);
    EXPECT_EQ(stack.depth, 0);
}

TEST_F(Machine, IdleFramesAskOnlyTheFlag) {
    service.answers[0x4502C0] = {0};
    stale_change_words();
    for (std::uint32_t s : {18u, 19u, 20u, 26u, 0x80000000u}) {
        memory.put32(0x7D2E80, s);
        const auto idle = test_support::GuestDiff::writable(memory);
        EXPECT_EQ(frame(), "4502c0");
        EXPECT_TRUE(idle.wrote(test_support::GuestWrites())) << s;  // the state stays
    }
}

TEST_F(Machine, TheChangeWaitsWhileThePlayersStageIsUnchanged) {
    service.answers[0x450380] = {100};  // the start record's key: property 200
    memory.put32(0x7D2E5C, 200);
    memory.put32(0x7D2E80, 21);
    stale_change_words();
    for (int i = 0; i < 2; ++i) {
        const auto waits = test_support::GuestDiff::writable(memory);
        EXPECT_EQ(frame(), "4502d0 450380(8)");  // the flag cleared again each frame
        EXPECT_TRUE(waits.wrote(test_support::GuestWrites())) << i;  // in state 21, the property cached
    }
    memory.put32(0x7D33B4, 1);  // the same layout: goes on at once
    const auto change = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(frame(), "4502d0 450380(8) 451350(c8) 451dd0 448990(11)");
    // The property stored into 0x7D2E5C is the one already there.
    EXPECT_TRUE(change.wrote(change_to_record_1(0)));
}

TEST_F(Machine, ANetworkRaceWaitsForTheBranchWithoutClearingTheFlag) {
    play_mode(4);
    memory.put32(0x7D2E80, 21);
    service.answers[0x451350] = {2, 2, 0};
    stale_change_words();
    memory.put32(0x7D33B4, 0xA5A50005);  // the same-layout flag: the property differs, so no wait on it
    const auto first = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(frame(), "450380(8) 451350(c9)");
    // Only the property cache takes the key; the state stays 21.
    EXPECT_TRUE(first.wrote(test_support::GuestWrites().u32(kImage, 101).u32(kImage + 4, 201)));
    const auto again = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(frame(), "450380(8) 451350(c9)");
    EXPECT_TRUE(again.wrote(test_support::GuestWrites()));
    const auto change = test_support::GuestDiff::writable(memory);
    EXPECT_EQ(frame(), "450380(8) 451350(c9) 4502d0 450380(8) 451350(c9) 451dd0 448990(11)");
    EXPECT_TRUE(change.wrote(change_to_record_1(0).u32(0x7D2E5C, 201)));
}

TEST_F(Machine, SuccessorChoice) {
    struct Case {
        const char* what;
        std::uint32_t branch, link, session, forced, net;
        std::uint32_t current, same;
    } cases[] = {
        {"branch 0", 0, 1, 0, 0, 0, kTable + 120, 0},
        {"none for the branch taken", 1, 1, 0, 0, 0, 0x7D30A8, 1},
        {"network session: the first successor", 1, 2, 1, 1, 1, kTable + 240, 0},
        {"network predicate false", 1, 2, 1, 1, 0, 0x7D30A8, 1},
        {"no forced course mode", 1, 2, 1, 0, 1, 0x7D30A8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memory.put32(0x7D3188, 0x7D30A8);
        memory.put32(0x7D30A8 + 36, c.link);
        memory.put32(0x7D2E5C, 15);
        memory.put32(0x7D33B4, 0);
        memory.put32(0x7F94C0, c.session);
        memory.put32(0x7F95A8, c.forced);
        service.answers[0x46C500] = {c.net};
        service.answers[0x451350] = {c.branch};
        memory.put32(0x7D2E80, 21);
        frame();
        EXPECT_EQ(state(), 2u);
        EXPECT_EQ(memory.u32(0x7D3188), c.current);
        EXPECT_EQ(memory.u32(0x7D33B4), c.same);
        EXPECT_EQ(memory.u32(0x7D2E7C), c.branch);
    }
}

TEST_F(Machine, PlacementWaitsForTheCourseObjectsAndRunsOnce) {
    memory.put32(0x7D3188, kTable + 120);
    memory.put32(0x7D2E7C, 2);
    memory.putf(0x7D2DA0, 7.0f);
    memory.put32(0x7D2D80, 14);
    memory.put32(0x7D2E80, 7);
    EXPECT_EQ(frame(), "");
    EXPECT_EQ(state(), 7u);
    EXPECT_EQ(memory.f32(0x7D3130), 0.0f);  // nothing copied
    memory.put32(0x7D2D80, 20);
    service.answers[0x43DBA0] = {1};
    // A stage matrix with unit rows: a quarter turn about y and a
    // translation.
    const float stage[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 5.5f, -6.25f, 7.0f, 1};
    for (std::uint32_t i = 0; i < 16; ++i) memory.putf(0x7D3190 + 4 * i, stage[i]);
    EXPECT_EQ(frame(), "43dba0(5f1000,0)");
    EXPECT_EQ(state(), 8u);
    EXPECT_EQ(memory.f32(0x7D3130), 7.0f);
    // Branch 2: the stage matrix as it is.
    EXPECT_EQ(std::memcmp(memory.bytes(0x7D2DA0, 64).data, memory.bytes(0x7D3190, 64).data, 64), 0);
    memory.putf(0x7D2DA0, 9.0f);
    EXPECT_EQ(frame(), "43dba0(5f1000,0)");  // from state 8: no second placement
    EXPECT_EQ(memory.f32(0x7D3130), 7.0f);
    EXPECT_EQ(stack.depth, 0);
}

// The placement of branch 0 agrees with the manager's new course base
// matrix of kind 0 on the same stage matrix and floats.
TEST_F(Machine, PlacementOfBranch0) {
    const float place[6] = {1.0f, 2.0f, 3.0f, 0.5f, 0.25f, 0.125f};
    for (std::uint32_t i = 0; i < 6; ++i) memory.putf(0x636048 + 4 * i, place[i]);
    memory.put32(0x7D3188, kTable + 120);
    memory.put32(0x7D2E7C, 0);
    memory.put32(0x7D2E80, 7);
    frame();
    EXPECT_EQ(matrix_hex(0x7D2DA0, 16) + matrix_hex(0x7D3124, 3),
              "3f79e459 3de01397 be400f9d 00000000 bb4bfc00 3f5ee884 3efbc59d 00000000 3e5e5406 bef57744 3f59ad4d "
              "00000000 41300000 40000000 40400000 3f800000 3f000000 3e800000 3dfffffe ");
}

TEST_F(Machine, StageWithoutSlot1AndAnEmptyStagePropertyRelease) {
    memory.put32(0x7D3188, kTable + 120);
    memory.put32(0x7D2E80, 9);
    memory.put32(0x7D2E70, 2);
    EXPECT_EQ(frame(), "46fe50(0,12d) 448ad0(24,a) 448980 44aa80(31,32,33)");
    EXPECT_EQ(state(), 16u);
    memory.put32(0x7D2E5C, 0);
    for (const auto& [preset, bank] : {std::pair{3u, "c3"}, std::pair{0u, "12b"}}) {
        memory.put32(0x78024C, preset);
        memory.put32(0x7D2E80, 6);
        EXPECT_EQ(frame(), std::string("448990(") + bank + ") 4f21c0(17) 4f21c0(21) 4401d0(16c)");
        EXPECT_EQ(state(), 7u);
    }
}

TEST_F(Machine, AQuestObjectFileInPlayMode2) {
    play_mode(2);
    const char name[] = "quest.sz";
    std::array<std::uint8_t, 16> text{};
    std::memcpy(text.data(), name, sizeof name);
    memory.map(0x41600000, text.data(), text.size());
    service.answers[0x45C470] = {0x41600000};
    memory.put32(0x7D3188, kTable + 120);
    memory.put32(0x7D2E80, 14);
    memory.put8(0x7D3450 + 5 + sizeof name, 0xEE);
    EXPECT_EQ(frame(), "451e90 45c470(65) 4f10d0(7d3450,0) 4f0430(5f4000,0) 4f0d10(0)");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(memory.bytes(0x7D3450, 14).data)), "\\OSO\\quest.sz");
    EXPECT_EQ(memory.u8(0x7D3450 + 5 + sizeof name), 0xEE);  // nothing past the zero
    EXPECT_EQ(state(), 15u);
}

// Without a quest the play mode 2 frame loads the layout's own object file.
TEST_F(Machine, PlayMode2WithoutAQuestLoadsTheLayoutsObjectFile) {
    play_mode(2);
    service.answers[0x45C470] = {0};
    memory.put32(0x7D3188, kTable + 120);
    memory.put32(0x7D2E80, 14);
    EXPECT_EQ(frame(), "451e90 45c470(65) 4f10d0(5f3000,0) 4f0430(5f4000,0) 4f0d10(0)");
    EXPECT_EQ(state(), 15u);
}

TEST_F(Machine, ScratchWordOfPlayMode5IsGoneAfterAThrow) {
    play_mode(5);
    memory.put32(0x7D3188, kTable + 120);
    memory.put32(0x7D2E80, 14);
    const std::size_t mappings = memory.count();
    race.service = [this](const platform::PcRaceCall& c) -> std::uint32_t {
        if (c.address == 0x46C380) {
            memory.put32(0x7FFF0000, 0x1234);  // the scratch word is there during the call
            throw std::runtime_error("46C380 refused");
        }
        return service(c);
    };
    EXPECT_THROW(frame(), std::runtime_error);
    EXPECT_EQ(memory.count(), mappings);
    EXPECT_EQ(memory.find(0x7FFF0000, 4), nullptr);
    EXPECT_EQ(state(), 14u);
}

TEST_F(Machine, SoundBankExchanges) {
    struct Case {
        std::uint32_t state, preset;
        const char* log;
    } cases[] = {{22, 1, "427700(206) 427700(8443)"},
                 {22, 0, "427700(206) 427700(841a)"},
                 {23, 0, "427700(206) 46c250"},
                 {24, 0, "427700(206)"},
                 {25, 0, "427700(206) 427700(879d)"}};
    for (const Case& c : cases) {
        memory.put32(0x78024C, c.preset);
        memory.put32(0x7D2E80, c.state);
        EXPECT_EQ(frame(), c.log) << c.state;
        EXPECT_EQ(state(), 20u);
    }
    service.answers[0x427700] = {1};
    memory.put32(0x7D2E80, 24);
    EXPECT_EQ(frame(), "427700(206)");
    EXPECT_EQ(state(), 24u);
}

// Each load state waits on its own answer: the state word stays and the
// frame's calls end at the one that refused; the same frame goes on when
// the answers agree. Rows run on record 1 (its layout above).
TEST_F(Machine, EachLoadStateWaitsOnItsOwnAnswer) {
    struct Answer {
        std::uint32_t address;
        std::vector<std::uint32_t> values;
    };
    struct Case {
        std::uint32_t state;
        std::vector<Answer> answers;
        std::uint32_t copy;         // record + 100
        std::uint32_t same_layout;  // 0x7D33B4
        std::uint32_t preset;
        const char* log;
        std::uint32_t after;
    };
    const Case cases[] = {
        {10, {{0x44AA80, {1}}}, 0, 0, 0, "448980 44aa80(31,32,33)", 10},
        {11, {{0x448980, {0}}}, 0, 0, 0, "451e90 448980", 11},
        {12, {{0x448980, {0}}}, 0, 0, 0, "451e90 448980", 12},
        {15, {{0x42DF90, {0}}}, 0, 0, 0, "451e90 4efb50(5) 4efaf0(6) 42df90", 15},
        {15, {{0x4299A0, {0}}}, 0, 0, 0, "451e90 4efb50(5) 4efaf0(6) 42df90 4299a0", 15},
        {15, {}, 0x5F5000, 0, 0, "451e90 4efb50(5) 4efaf0(6) 4efd20(5f5000,0) 42df90 4299a0", 17},
        {17, {{0x451E90, {0, 1}}}, 0, 0, 0, "451e90 451e90", 17},
        {17, {}, 0, 1, 0, "451e90 451e90", 20},  // the same layout keeps its property
        {22, {{0x427700, {0, 1}}}, 0, 0, 1, "427700(206) 427700(8443)", 22},
        {22, {{0x427700, {0, 1}}}, 0, 0, 0, "427700(206) 427700(841a)", 22},
        {23, {{0x46C250, {1}}}, 0, 0, 0, "427700(206) 46c250", 23},
        {25, {{0x427700, {0, 1}}}, 0, 0, 0, "427700(206) 427700(879d)", 25},
    };
    const std::map<std::uint32_t, std::vector<std::uint32_t>> base = service.answers;
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.state << " " << k.log);
        service.answers = base;
        for (const Answer& a : k.answers) service.answers[a.address] = a.values;
        service.counts.clear();
        memory.put32(0x7D3188, kTable + 120);
        memory.put32(kTable + 120 + 100, k.copy);
        memory.put32(0x7D33B4, k.same_layout);
        memory.put32(0x78024C, k.preset);
        memory.put32(0x7D2E80, k.state);
        EXPECT_EQ(frame(), k.log);
        EXPECT_EQ(state(), k.after);
    }
}

// The branches of the release, the leave, the placement, the loads, the
// weather and the objects, one frame each on record 1: play modes 5 and 2,
// the lane words, the course objects' states, the road word and the same
// layout.
TEST_F(Machine, EachStateByPlayModeAndWords) {
    struct Case {
        const char* what;
        std::uint32_t state, mode;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
        std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> answers;
        const char* log;  // nullptr: not compared
        std::uint32_t after;
    };
    const Case cases[] = {
        {"the release of both lane words", 5, 0, {{0x7D306C, 0x5F6000}, {0x7D3070, 0x5F7000}}, {},
         "43de50(0) 440cd0(7d306c) 440cd0(7d3070) 44a1a0 4f11b0(0) 4f0600(0) 46fc30(0) 4ef860 4ef850 4299c0(3c) "
         "42dfb0(3c)",
         6},
        {"the leave of play mode 5", 6, 5, {{0x7D2E5C, 1}}, {}, "46c4c0 46c260 46c2c0(1)", 7},
        {"the placement waits in play mode 5", 7, 5, {{0x7D2D80, 20}}, {{0x46C240, {0}}}, "46c240", 7},
        {"course objects in state 1", 7, 0, {{0x7D2D80, 1}}, {}, "", 7},
        {"course objects in state 2", 7, 0, {{0x7D2D80, 2}}, {}, "", 7},
        {"the loads with the road word and the same layout", 9, 0,
         {{0x7D2E70, 2}, {0x7D33C8, 1}, {0x7D33B4, 1}}, {}, "46fe50(0,12d) 448980 44aa80(31,32,33)", 16},
        {"the weather waits in play mode 5", 13, 5, {}, {{0x46C250, {1}}},
         "451e90 4afd90(0) 4af570 4afb50 4afb80 4af590 46c250", 13},
        {"the weather's bank in play mode 2, preset 1", 13, 2, {{0x78024C, 1}}, {{0x45DFB0, {0x77}}, {0x427700, {1}}},
         "451e90 4afd90(0) 4af570 4afb50 4afb80 4af590 45dfb0(65) 427700(77)", 13},
        {"the weather's bank in play mode 2, preset 0", 13, 2, {{0x78024C, 0}}, {{0x45E000, {0x78}}, {0x427700, {1}}},
         "451e90 4afd90(0) 4af570 4afb50 4afb80 4af590 45e000(65) 427700(78)", 13},
        {"the objects wait in play mode 2", 14, 2, {}, {{0x45C470, {0}}, {0x4F10D0, {1}}},
         "451e90 45c470(65) 4f10d0(5f3000,0)", 14},
        {"the objects wait for the scratch word in play mode 5", 14, 5, {}, {{0x46C380, {1}}}, nullptr, 14},
    };
    const std::map<std::uint32_t, std::vector<std::uint32_t>> base = service.answers;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        service.answers = base;
        for (const auto& [address, values] : k.answers) service.answers[address] = values;
        service.counts.clear();
        memory.put32(0x7D3188, kTable + 120);
        play_mode(k.mode);
        for (const auto& [address, value] : k.words) memory.put32(address, value);
        memory.put32(0x7D2E80, k.state);
        const std::string log = frame();
        if (k.log != nullptr) { EXPECT_EQ(log, k.log); }
        EXPECT_EQ(state(), k.after);
        if (k.state == 5) {
            EXPECT_EQ(memory.u32(0x7D306C), 0u);
            EXPECT_EQ(memory.u32(0x7D3070), 0u);
        }
        if (k.state == 9) { EXPECT_EQ(memory.u32(0x7D33CC), 1u); }  // the road word seen
        for (const auto& [address, value] : k.words) memory.put32(address, 0);
    }
}

}  // namespace
