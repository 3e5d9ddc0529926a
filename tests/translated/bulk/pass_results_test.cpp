// The Thrill Chase pass requests' results through the bulk set: the grade
// (score marks and mishap grade), kind 5's penalty replacing the bonus and
// kind 6's added to it, the goal's bonus, the floor, the registers handed
// to the thrill result and the request end, and the two frame counts.
#include <cmath>
#include <optional>
#include <vector>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kThrills = 0x45DCE0, kRequestEnd = 0x462F10, kGrade = 0x45C990;
constexpr std::uint32_t kScore = 0x7F8AFC;
constexpr float kScale = 250000.0f;

class PassResultTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x7F1C00, 0x100);
        f.block(0x7F2300, 0x300);
        f.block(0x7F8A00, 0x200);
        f.image32(0x5B030C, {f32(kScale)});
        f.stand_in(kThrills, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 3 * c.edi + c.args[0]; });
        f.stand_in(kRequestEnd, 0);
    }
    struct Pass {
        std::int16_t floor, count, goal;
    };
    void put_pass(std::uint32_t floor_at, const Pass& p) {
        f.memory.put16(floor_at, static_cast<std::uint16_t>(p.floor));
        f.memory.put16(floor_at + 2, static_cast<std::uint16_t>(p.count));
        f.memory.put16(floor_at + 4, static_cast<std::uint16_t>(p.goal));
    }
    // Runs a kind's routine; answers the value handed to the thrill result.
    // The two frame counts hold other words first, so their stores show.
    std::int32_t value_of(std::uint32_t routine, std::uint32_t stage) {
        f.calls.clear();
        f.put32(kSoundFrames, 0x5A5A5A5A), f.put32(kFaceFrames, 0x5A5A5A5A);
        before.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(routine, 0, {stage});
        EXPECT_EQ(r.removed, 0u);
        const PcRaceCall t = f.calls_to(kThrills).at(0);
        const PcRaceCall e = f.calls_to(kRequestEnd).at(0);
        const auto grade = static_cast<std::int32_t>(t.args[0]);
        EXPECT_EQ(e.eax, t.args[0]);
        EXPECT_EQ(e.args[0], stage);
        EXPECT_EQ(static_cast<std::int32_t>(e.args[1]), static_cast<std::int32_t>(3 * t.edi + grade) / 10000);
        return static_cast<std::int32_t>(t.edi);
    }
    // The last call's whole difference: the count-up sound's frames and the
    // face reaction's 120, nothing else (the thrill result and the request
    // end write for themselves).
    ::testing::AssertionResult frames_alone(std::uint32_t sound_frames) const {
        return before->wrote(test_support::GuestWrites().u32(kSoundFrames, sound_frames).u32(kFaceFrames, 120));
    }
    static constexpr std::uint32_t kSoundFrames = 0x7F8B30, kFaceFrames = 0x7F8B28;
    std::optional<test_support::GuestDiff> before;
};

TEST_F(PassResultTest, GradeIsTheLesserOfScoreAndMishaps) {
    const struct {
        std::int32_t score;
        std::uint32_t a, b, c;
        std::int32_t grade;
    } cases[] = {{-5, 0, 0, 0, 1},       {119999, 0, 0, 0, 1}, {120000, 0, 0, 0, 2}, {299999, 0, 0, 0, 3},
                 {449999, 0, 0, 0, 4},   {599999, 0, 0, 0, 5}, {799999, 0, 0, 0, 6}, {800000, 0, 0, 0, 7},
                 {900000, 1, 0, 0, 5},   {900000, 0, 1, 0, 4}, {900000, 1, 1, 0, 2}, {900000, 0, 0, 1, 3},
                 {900000, 1, 1, 1, -2}};
    for (const auto& c : cases) {
        f.put32(kScore, static_cast<std::uint32_t>(c.score));
        f.put32(0x7F24F4, c.a);
        f.put32(0x7F24F8, c.b);
        f.put32(0x7F24FC, c.c);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(static_cast<std::int32_t>(f.run(kGrade, 0x0ECC0ECC, {}, 0x1234).eax), c.grade)
            << c.score << " " << c.a << c.b << c.c;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a reader";
    }
}

TEST_F(PassResultTest, GradeSevenAtTheGoalAndAtTheFloor) {
    f.put32(kScore, 812345);
    const struct {
        Pass pass;
        std::uint32_t mishaps;
        std::int32_t value5, value6;
    } cases[] = {
        {{2, 6, 6}, 0, 800000 + 300000 + 400000, 800000 + 300000 + 400000},              // at the goal
        {{2, 8, 6}, 0, 800000 + 100000 + 300000 + 400000, 800000 + 100000 + 300000 + 400000},  // two over it
        {{2, 6, 6}, 1, 800000 + 300000, 800000 + 300000},                              // a mishap: no bonus
        {{6, 6, 9}, 0, 800000 + 400000, 800000 + 400000},                              // at the floor
        {{6, 4, 9}, 1, 800000, 800000},                                                // below it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pass.count);
        put_pass(0x7F23D0, c.pass);
        put_pass(0x7F1CB8, c.pass);
        f.put32(0x7F24EC, c.mishaps);
        EXPECT_EQ(value_of(0x4633A0, 3), c.value5);
        EXPECT_TRUE(frames_alone(171));
        EXPECT_EQ(value_of(0x4634B0, 4), c.value6);
        EXPECT_TRUE(frames_alone(171));
    }
}

// Passes far over the goal make a bonus past 32 bits: the game's sums and
// products wrap at 32 bits (as x86's do), in both kinds.
TEST_F(PassResultTest, ABonusPastThirtyTwoBitsWrapsAsTheGamesSums) {
    f.put32(kScore, 812345);
    const struct {
        Pass pass;
        std::uint32_t over;  // count - goal
    } cases[] = {{{-32768, 32767, -32767}, 65534}, {{-32768, 32767, -10000}, 42767}, {{0, 32767, 1}, 32766}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.over);
        put_pass(0x7F23D0, c.pass);
        put_pass(0x7F1CB8, c.pass);
        const auto wrapped = static_cast<std::int32_t>(800000u + c.over * 50000u + 300000u + 400000u);
        EXPECT_EQ(value_of(0x4633A0, 3), wrapped);
        EXPECT_TRUE(frames_alone(171));
        EXPECT_EQ(value_of(0x4634B0, 4), wrapped);
        EXPECT_TRUE(frames_alone(171));
    }
}

TEST_F(PassResultTest, ShortfallPenaltyReplacesOrJoinsTheBonus) {
    f.put32(kScore, 950000);
    put_pass(0x7F23D0, {2, 5, 10});
    put_pass(0x7F1CB8, {2, 5, 10});
    const auto penalty = static_cast<std::int32_t>(static_cast<float>(-5.0f / 8.0f * kScale));
    EXPECT_EQ(value_of(0x4633A0, 1), 800000 + penalty);
    EXPECT_TRUE(frames_alone(171));
    EXPECT_EQ(value_of(0x4634B0, 1), 1200000 + penalty);
    EXPECT_TRUE(frames_alone(171));
    f.put32(0x7F2504, 2);  // the second mishap counter takes the bonus away
    EXPECT_EQ(value_of(0x4634B0, 1), 800000 + penalty);
    EXPECT_TRUE(frames_alone(171));
}

TEST_F(PassResultTest, BelowGradeSevenThePassWordsAreNotRead) {
    f.put32(kScore, 450000);
    f.put32(0x7F24F4, 1);  // mishap grade 5
    put_pass(0x7F23D0, {2, 20, 6});
    EXPECT_EQ(value_of(0x4633A0, 2), 450000);
    EXPECT_EQ(f.calls_to(kThrills)[0].args[0], 5u);
    EXPECT_TRUE(frames_alone((45 + 22) * 10 / 7));
    f.put32(kScore, static_cast<std::uint32_t>(-70000));  // a negative score counts as 0
    EXPECT_EQ(value_of(0x4633A0, 2), 0);
    EXPECT_TRUE(frames_alone(0));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
