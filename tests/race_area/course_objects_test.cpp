// The course-object step over the scripted call service: the set
// callbacks' effects for frames 0 to 700, the choice, request and load of
// a set, placed objects opened with tag 2, the first frame's offset, a
// branch choice of 2, the release order, play modes 2 and 5, and the motion
// vector rounded to single before its inverse transform.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "race_area/race_area_port.h"
#include "race_area/race_area_stage.h"
#include "stage_fixture.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora;
using test_race_area::StageFixture;

constexpr std::uint32_t kSet = 0x6369C0;
constexpr std::uint32_t kEntries = 0x41500000;
constexpr std::uint32_t kWorks = 0x41600000;  // 512 bytes a slot work

struct ObjectSet : ::testing::Test, StageFixture {
    std::array<std::uint8_t, 4> race_state{16};
    std::vector<std::uint8_t> slots = std::vector<std::uint8_t>(60 * 410);
    std::vector<std::uint8_t> entries = std::vector<std::uint8_t>(64 * 4);
    std::vector<std::uint8_t> works = std::vector<std::uint8_t>(512 * 4);

    ObjectSet() {
        memory.map(0x78026C, race_state.data(), 4);
        memory.map(0x799B30, slots.data(), slots.size());
        memory.put32(0x799D18, kWork);  // slot 8's word, now in the slot records
        memory.map(kEntries, entries.data(), entries.size());
        memory.map(kWorks, works.data(), works.size());
        for (std::uint32_t i = 0; i < 4; ++i) memory.put32(0x799B38 + 60 * (348 + i), kWorks + 512 * i);
        // Set 0: resource 0x55, placed objects, two of them, opening past
        // position 50, sound bank 0x1234, callbacks 0x44BCB0 and 0x44BCC0.
        const std::uint32_t set[][2] = {{0, 0x55},  {4, 0},         {8, 0x5F4000}, {12, 2},
                                        {24, 0x44BCB0}, {28, 0x44BCC0}, {32, kEntries}};
        for (const auto& w : set) memory.put32(kSet + w[0], w[1]);
        memory.put16(kSet + 16, 50);
        memory.put16(kSet + 18, 0x1234);
        for (std::uint32_t i = 0; i < 16; ++i) memory.putf(0x7D3190 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        memory.put32(kWork + 104, 101);
        memory.put16(kWork + 100, 300);
        memory.put16(kWork + 396, 300);
        memory.putf(kWork + 504, 2000.0f);
        memory.put32(0x7D308C, 1000);
        service.answers[0x4556F0] = {1};
    }
    std::string frame() {
        platform::race_area_objects_44f190(race);
        return service.take();
    }
    // A frame's call log into `log`, and whether its whole guest difference
    // is `writes`.
    ::testing::AssertionResult frame_wrote(std::string& log, const test_support::GuestWrites& writes) {
        const auto diff = test_support::GuestDiff::writable(memory);
        log = frame();
        return diff.wrote(writes);
    }
    // The set current with its objects' slots open.
    void current(std::uint32_t open_mask = 3) {
        memory.put32(0x7D2D80, 20);
        memory.put32(0x7D349C, kSet);
        for (std::uint32_t i = 0; i < 4; ++i) flags[348 + i] = (open_mask >> i & 1) != 0 ? 1 : 0;
    }
    std::uint32_t entry(std::uint32_t i) const { return kEntries + 64 * i; }
    std::uint32_t work(std::uint32_t i) const { return kWorks + 512 * i; }
};

// Effect ids by frame, for frames 0 to 700 with the frame given.
std::string effects(StageFixture& f, std::uint32_t callback) {
    platform::race_area::Port port(&f.race, &f.memory);
    std::string out;
    for (std::uint32_t frame = 0; frame <= 700; ++frame) {
        f.service.log.clear();
        port.event_callback(callback, true, frame);
        for (const std::string& line : f.service.log) {
            char text[16];
            std::snprintf(text, sizeof text, "%u:", frame);
            out += (out.empty() ? "" : " ") + (text + line.substr(7, line.size() - 8));
        }
    }
    return out;
}

TEST_F(ObjectSet, CallbackEffectsForFramesZeroToSevenHundred) {
    struct Row {
        std::uint32_t callback;
        const char* effects;  // "frame:effect"
    };
    const Row rows[] = {
        {0x44BA50, "0:884 400:8084"},
        {0x44BAA0, "0:86"},
        {0x44BAC0, "0:89"},
        {0x44BAE0, "0:8b 0:8a 80:8b 140:8a 160:8b 240:8b"},
        {0x44BB30, "0:88d 0:8c 200:8c 320:8c 400:8c 600:808c"},
        {0x44BB90, "0:8e"},
        {0x44BBB0, "0:90 200:8f 300:8f"},
        {0x44BBF0, "0:8b 0:91 100:8b 160:91 200:8b"},
        {0x49A650, ""},
    };
    for (const Row& row : rows) EXPECT_EQ(effects(*this, row.callback), row.effects) << std::hex << row.callback;

    // Every 25th frame; and the three that play on every call.
    std::string every25;
    for (std::uint32_t f = 0; f <= 700; f += 25) every25 += (every25.empty() ? "" : " ") + std::to_string(f) + ":83";
    EXPECT_EQ(effects(*this, 0x44BA80), every25);
    for (const auto& [callback, id] : {std::pair<std::uint32_t, std::string>{0x44BCB0, "8084"},
                                       {0x44BCC0, "808c"},
                                       {0x44BCD0, "8090"}}) {
        const std::string all = effects(*this, callback);
        EXPECT_EQ(all.substr(0, 2 * id.size() + 5), "0:" + id + " 1:" + id) << id;
        std::size_t count = 0;
        for (std::size_t at = all.find(":" + id); at != std::string::npos; at = all.find(":" + id, at + 1)) ++count;
        EXPECT_EQ(count, 701u) << id;
    }

    // Any other address runs as the game routine, with the frame only from
    // the per-frame call; a negative frame is read signed.
    platform::race_area::Port port(&race, &memory);
    service.log.clear();
    port.event_callback(0x4A1230, true, 5);
    port.event_callback(0x4A1230, false, 5);
    port.event_callback(0x44BA80, true, static_cast<std::uint32_t>(-25));
    port.event_callback(0x44BAE0, true, static_cast<std::uint32_t>(-80));
    EXPECT_EQ(service.take(), "4a1230(5) 4a1230 4249f0(83) 4249f0(8b)");
}

TEST_F(ObjectSet, ASetIsChosenRequestedLoadedAndOpened) {
    memory.put32(0x7D2D80, 1);
    memory.put32(0x7D3068, 0);
    memory.put32(0x7D2E80, 20);
    EXPECT_EQ(frame(), "450130 4556f0");  // racing: the request waits
    EXPECT_EQ(memory.u32(0x7D2D80), 2u);
    EXPECT_EQ(memory.u32(0x7D34A4), kSet);
    EXPECT_EQ(frame(), "450130 4556f0");
    memory.put32(0x7D2E80, 6);  // the area not yet past its start: the request waits too
    EXPECT_EQ(frame(), "450130 4556f0");
    memory.put32(0x7D2E80, 7);
    EXPECT_EQ(frame(), "450130 4556f0 448ad0(55,2)");
    EXPECT_EQ(memory.u32(0x7D2D80), 14u);
    service.answers[0x448960] = {0, 1};
    service.answers[0x427700] = {1, 0};
    EXPECT_EQ(frame(), "450130 4556f0 448960(55)");
    EXPECT_EQ(frame(), "450130 4556f0 448960(55) 427700(1234)");
    // Loaded; position 300 is past 50: the placed objects open as kind 77
    // with tag 2, and the tag is restored.
    service.answers[0x4F0910] = {7};
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t o = 48; o < 64; o += 4) memory.put32(entry(i) + o, 0x11111111);
    EXPECT_EQ(frame(), "450130 4556f0 448960(55) 427700(1234) 4f10d0(0,2) 4f0430(5f4000,2) 4f0910(2) "
                       "4f0cb0(15c,4d,41500000) 4f0cb0(15d,4d,41500040) 4f0910(7)");
    EXPECT_EQ(memory.u32(0x7D2D80), 20u);
    EXPECT_EQ(memory.u32(0x7D349C), kSet);
    EXPECT_EQ(memory.u32(0x7D34A4), 0u);
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t o = 48; o < 64; o += 4) EXPECT_EQ(memory.u32(entry(i) + o), 0u) << i << " " << o;
}

TEST_F(ObjectSet, AFileSetOpensItsLaneAtTheThreshold) {
    memory.put32(kSet + 4, 0x5F3000);
    memory.put32(0x7D2D80, 15);
    memory.put32(0x7D34A4, kSet);
    memory.put16(kWork + 100, 50);
    std::string log;
    // The statistics' last advance (position minus the previous 300) each
    // frame; past the threshold the set becomes current and its request
    // word is dropped.
    EXPECT_TRUE(frame_wrote(log, test_support::GuestWrites().u32(0x7D309C, static_cast<std::uint32_t>(50 - 300))));
    EXPECT_EQ(log, "450130 4556f0");
    memory.put16(kWork + 100, 51);
    EXPECT_TRUE(frame_wrote(log, test_support::GuestWrites()
                                     .u32(0x7D309C, static_cast<std::uint32_t>(51 - 300))
                                     .u32(0x7D2D80, 20)
                                     .u32(0x7D349C, kSet)
                                     .u32(0x7D34A4, 0)));
    EXPECT_EQ(log, "450130 4556f0 4f0d10(2)");
}

TEST_F(ObjectSet, TheFirstFrameTakesThePlayersPlaceThenFollowsTheMotion) {
    current(1);
    memory.putf(0x7D3190 + 48, 1.0f);  // the stage origin at (1, 0, 2)
    memory.putf(0x7D3190 + 56, 2.0f);
    memory.putf(kWork + 20, 5.0f);
    memory.putf(kWork + 28, 7.0f);
    memory.put32(entry(0) + 40, 1 | 8);
    memory.putf(entry(0) + 44, 2.5f);
    memory.putf(work(0) + 116, 10.0f);
    EXPECT_EQ(frame(), "450130 4556f0 451350(c9) 4249f0(8084)");
    EXPECT_EQ(memory.f32(0x7D3490), 4.0f);
    EXPECT_EQ(memory.f32(0x7D3498), 5.0f);
    EXPECT_EQ(memory.f32(entry(0) + 52), 4.0f);
    EXPECT_EQ(memory.f32(entry(0) + 60), 5.0f);
    EXPECT_EQ(memory.f32(work(0) + 116), 7.5f);
    EXPECT_EQ(memory.u32(entry(0) + 48), 1u);
    EXPECT_EQ(memory.u32(work(0) + 136), 1u);
    EXPECT_EQ(memory.u32(work(0) + 140), 1u);
    EXPECT_EQ(memory.u16(work(0) + 144), 0u);
    EXPECT_EQ(memory.f32(work(0) + 160 + 48), 5.0f);  // stage origin plus the offset along x
    EXPECT_EQ(memory.f32(work(0) + 160 + 56), 2.0f);
    EXPECT_EQ(memory.u32(0x7D34A0), 1u);
    EXPECT_EQ(memory.u32(work(1) + 136), 0u);  // slot 349 is not open

    // The next frame moves along x by the motion; O +116 drops only once.
    memory.putf(kWork + 32, 0.5f);
    memory.putf(kWork + 3516, 2.0f);
    frame();
    EXPECT_EQ(memory.f32(entry(0) + 52), 5.0f);
    EXPECT_EQ(memory.f32(work(0) + 116), 7.5f);
    // Slower than the side step with flag bit 2: the step, mirrored by a
    // branch choice of 1.
    memory.put32(entry(0) + 40, 1 | 4);
    memory.putf(kSet + 20, 3.0f);
    service.answers[0x451350] = {1};
    frame();
    EXPECT_EQ(memory.f32(entry(0) + 52), 8.0f);
    EXPECT_EQ(memory.u16(work(0) + 144), 1u);
    EXPECT_EQ(memory.u32(work(0) + 140), 0u);
    EXPECT_EQ(memory.f32(work(0) + 160), -1.0f);
    EXPECT_EQ(memory.u32(0x7D34A0), 3u);
}

TEST_F(ObjectSet, ABranchChoiceOfTwoFreezesTheSet) {
    current(1);
    service.answers[0x451350] = {2};
    memory.put32(0x7D34A0, 9);
    memory.putf(kWork + 20, 5.0f);  // the player's place, which a first frame would take
    std::string log;
    // Only the stage property cache of the player's key: no object moves,
    // opens or counts.
    EXPECT_TRUE(frame_wrote(log, test_support::GuestWrites().u32(0x635F2C, 101).u32(0x635F30, 201)));
    EXPECT_EQ(log, "450130 4556f0 451350(c9)");
}

TEST_F(ObjectSet, TheReleaseClosesSlotsFromTheTopDown) {
    memory.put32(kSet + 12, 4);
    current(0b1101);
    memory.put32(kWork + 388, 1);
    memory.put32(0x7D3068, 3);
    memory.put32(0x7D34A0, 40);
    std::string log;
    EXPECT_TRUE(frame_wrote(log, test_support::GuestWrites().u32(0x7D349C, 0).u32(0x7D34A0, 0).u32(0x7D3068, 0)));
    EXPECT_EQ(log, "450130 4556f0 4401d0(15f) 4401d0(15e) 4401d0(15c) 4f0600(2) 4f11b0(2) 448990(55) "
                   "4249f0(808c) 4278c0(300)");
    EXPECT_TRUE(frame_wrote(log, test_support::GuestWrites()));
    EXPECT_EQ(log, "450130 4556f0");  // nothing left to release
}

// The set is released only when the player's course word +388 is set on
// the main road; off the main road with the word clear the ending is
// chosen again (the object state back to 1), unless the last-stage latch
// is set; otherwise the set stays.
TEST_F(ObjectSet, ReleaseOrANewEndingByTheCourseWordsAndTheLatch) {
    struct Case {
        const char* what;
        std::uint32_t word388, kind;
        std::uint8_t latch;
        bool released, chosen;
    };
    const Case cases[] = {
        {"the word on the main road", 1, 0, 0, true, false},
        {"the word off the main road", 1, 1, 0, false, false},
        {"no word off the main road", 0, 1, 0, false, true},
        {"no word off the main road, latched", 0, 1, 1, false, false},
        {"no word on the main road", 0, 0, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        current(1);
        memory.put32(kWork + 388, k.word388);
        memory.put32(kWork + 92, k.kind);
        memory.put8(0x7D33D0, k.latch);
        memory.put32(0x7D3068, 0x5A);
        memory.put32(0x6368C4, 7);  // the ending a choice gives
        frame();
        EXPECT_EQ(memory.u32(0x7D349C), k.released ? 0u : kSet);
        EXPECT_EQ(memory.u32(0x7D3068), k.released ? 0u : k.chosen ? 7u : 0x5Au);
        EXPECT_EQ(memory.u32(0x7D2D80), k.chosen ? 1u : 20u);
        EXPECT_EQ(memory.u8(0x7D33D0), k.latch);
    }
}

TEST_F(ObjectSet, PlayModesTwoAndFiveDoNothing) {
    current(1);
    for (std::uint32_t mode : {2u, 5u}) {
        play_mode(mode);
        std::string log;
        EXPECT_TRUE(frame_wrote(log, test_support::GuestWrites())) << mode;  // not even the statistics
        EXPECT_EQ(log, "") << mode;
    }
}

TEST_F(ObjectSet, AGuestCountEndsAtTheEndOfTheFlagsMirror) {
    current(0);
    memory.put32(kSet + 12, 0x7FFFFFFF);
    EXPECT_THROW(frame(), platform::PcRaceUnmapped);
    EXPECT_EQ(stack.depth, 1);  // the step catches nothing; its runner pops
}

// v = (1.9f x 5.3f, 0, 0) rounded to single before the transform by the
// inverse of a stage matrix turned 30 degrees about y: v'.x is the single
// 0x410B88B6 (without the rounding it would be 0x410B88B5).
TEST_F(ObjectSet, TheMotionVectorIsRoundedToSingleBeforeItsInverseTransform) {
    current(1);
    const std::uint32_t c = 0x3F5DB3D7, s = 0x3F000000;  // cos 30, sin 30
    const std::uint32_t rows[16] = {c, 0, s | 0x80000000u, 0, 0, 0x3F800000, 0, 0, s, 0, c, 0, 0, 0, 0, 0x3F800000};
    for (std::uint32_t i = 0; i < 16; ++i) memory.put32(0x7D3190 + 4 * i, rows[i]);
    memory.put32(entry(0) + 40, 1);
    frame();  // the first frame at the origin: offset 0
    ASSERT_EQ(memory.u32(entry(0) + 52), 0u);
    memory.putf(kWork + 32, 1.9f);
    memory.putf(kWork + 3516, 5.3f);
    frame();
    EXPECT_EQ(memory.u32(entry(0) + 52), 0x410B88B6u);
}

}  // namespace
