// The course pass leaves on a logging device: which routines are answered,
// the stage states and matrices each leaves behind, and the failure texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tests/race_core/course_pass_fixture.h"

namespace velora::platform {
namespace {

class CoursePasses : public CoursePassFixture {};

TEST_F(CoursePasses, AnswersItsOwnLeavesOnly) {
    // Another address (the sun billboard of the reflection) is not a course
    // leaf.
    for (std::uint32_t other : {0x40C980u, 0u, 0x40C551u, 0x422821u})
        EXPECT_FALSE(leaf(other)) << std::hex << other;
    EXPECT_EQ(stats().runs, 0u);
    EXPECT_TRUE(device.log.empty());
    for (std::uint32_t routine : {0x40BF10u, 0x40C150u, 0x40C1B0u, 0x40C4A0u, 0x40C550u, 0x40C8D0u, 0x422820u,
                                  0x422F20u})
        EXPECT_TRUE(leaf(routine, routine == 0x40C1B0u || routine == 0x422820u ? kRecord + 176 : kRecord + 16))
            << std::hex << routine;
    EXPECT_EQ(stats().runs, 8u);
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
}

TEST_F(CoursePasses, WorkAndFlagsFollowTheWorkWord) {
    driving::Bytes(record(0), 4).put32(0, 0xB);
    EXPECT_EQ(native_course_pass_work(*context), 0u);
    EXPECT_EQ(native_course_pass_flags(*context), 0u);
    set_guest_word(context->effects_globals.g_79f5ec, kRecord);
    EXPECT_EQ(native_course_pass_work(*context), kRecord);
    EXPECT_EQ(native_course_pass_flags(*context), 0xBu);
}

TEST_F(CoursePasses, RoadSpriteSetsStageTwoAndItsInverseMatrix) {
    // No texture (bank not loaded, or a bank above 74): only counted.
    for (std::uint32_t id : {0x30001u, 0x4B0000u}) {
        driving::Bytes(record(16 + 112), 4).put32(0, id);
        EXPECT_TRUE(leaf(0x40BF10, kRecord + 16));
        EXPECT_TRUE(device.log.empty()) << std::hex << id;
    }
    EXPECT_EQ(stats().runs, 2u);

    // View: a translation by (1, 2, 3); the sprite's matrix a scaling by 2.
    // Slot 4 = inverse(sprite x view): halve, then move by -(1, 2, 3) / 2.
    sprite_bank(3);
    driving::Bytes(record(16 + 112), 4).put32(0, 0x30001);
    renderer->globals.put_matrix(0x95D860, translation(1, 2, 3));
    put_matrix(16 + 48, scaling(2));
    const std::int64_t offset = renderer->matrix_stack.offset;
    const std::int32_t depth = renderer->matrix_stack.depth;
    EXPECT_TRUE(leaf(0x40BF10, kRecord + 16));
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
    const Matrix expected = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.5f, -1.0f, -1.5f, 1};
    EXPECT_EQ(renderer->globals.matrix(0x95D860 + 4 * 64), expected);
    EXPECT_EQ(renderer->matrix_stack.offset, offset);
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    EXPECT_TRUE(logged("tex 2 77"));
    const std::pair<std::uint32_t, std::uint32_t> samplers[] = {{1, 1}, {2, 1}, {5, 2}, {6, 2}, {7, 1}};
    for (const auto& [state, value] : samplers) EXPECT_EQ(device.get_sampler_state(2, state), value) << state;
    EXPECT_EQ(renderer->course_pass_words[0], 1);

    EXPECT_TRUE(leaf(0x40C150));
    EXPECT_TRUE(logged("tex 2 0"));
    EXPECT_EQ(renderer->course_pass_words[0], -1);
}

TEST_F(CoursePasses, FailuresAreCountedAndTheCallStillHandled) {
    struct Case {
        std::uint32_t id;
        std::uint32_t work;
        const char* text;
    };
    sprite_bank(3);
    const Case cases[] = {
        // Index 4 of a two-texture bank.
        {0x30004, kRecord + 16, "course pass 0040BF10: unmapped PC address 0FC00010"},
        // b + 112 past the record's 436 bytes.
        {0x30001, kRecord + 400, "course pass 0040BF10: unmapped PC address 00780480"},
        // An argument below the record.
        {0x30001, 0x100, "course pass 0040BF10: unmapped PC address 00000170"},
    };
    std::uint32_t n = 0;
    for (const Case& c : cases) {
        driving::Bytes(record(16 + 112), 4).put32(0, c.id);
        EXPECT_TRUE(leaf(0x40BF10, c.work));
        EXPECT_EQ(stats().failures, ++n);
        EXPECT_EQ(stats().last_failure, c.text);
    }
    EXPECT_EQ(stats().runs, n);
    EXPECT_TRUE(device.log.empty());
}

TEST_F(CoursePasses, ShadowStageProjectsThroughTheBias) {
    // View and light matrices the identity: slot 5 is the bias itself.
    renderer->globals.put_matrix(0x95D860, translation(0, 0, 0));
    put_matrix(176, translation(0, 0, 0));
    for (const auto& [flag, address] : {std::pair{0, 4u}, std::pair{1, 1u}}) {
        renderer->globals.put_byte(0x740C9C, static_cast<std::uint8_t>(flag));
        device.log.clear();
        EXPECT_TRUE(leaf(0x40C1B0, kRecord + 176));
        EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
        EXPECT_EQ(renderer->globals.matrix(0x95D860 + 5 * 64), kShadowBias);
        EXPECT_EQ(renderer->globals.w(0x95AEFC), 3u);
        EXPECT_EQ(renderer->course_pass_words[1], 1);
        for (std::uint32_t state : {1u, 2u, 3u}) EXPECT_EQ(device.get_sampler_state(3, state), address) << state;
        EXPECT_EQ(device.get_sampler_state(3, 5), 2u);
    }
    // A light matrix that ends with the record is read; one byte on, it
    // reaches past it and fails like any access.
    put_matrix(372, translation(0, 0, 0));
    renderer->globals.put_matrix(0x95D860 + 5 * 64, translation(1, 2, 3));
    EXPECT_TRUE(leaf(0x40C1B0, kRecord + 372));
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
    EXPECT_EQ(renderer->globals.matrix(0x95D860 + 5 * 64), kShadowBias);
    EXPECT_TRUE(leaf(0x40C1B0, kRecord + 373));
    EXPECT_EQ(stats().last_failure, "course pass 0040C1B0: unmapped PC address 007803F5");
    EXPECT_TRUE(leaf(0x40C1B0, kRecord + 400));
    EXPECT_EQ(stats().last_failure, "course pass 0040C1B0: unmapped PC address 00780410");

    EXPECT_TRUE(leaf(0x40C4A0));
    EXPECT_EQ(renderer->course_pass_words[1], -1);
    EXPECT_EQ(device.get_texture(3), 0u);
}

TEST_F(CoursePasses, DebugPrintsTheFirstElevenRunsThenEvery220th) {
    setenv("VLR_COURSE_DEBUG", "1", 1);
    course_pass_switches_reread_for_tests();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 445; ++i) leaf(0x40C150);
    const std::string out = testing::internal::GetCapturedStderr();
    unsetenv("VLR_COURSE_DEBUG");
    course_pass_switches_reread_for_tests();
    std::size_t lines = 0;
    for (std::size_t at = out.find("[course] runs "); at != std::string::npos; at = out.find("[course] runs ", at + 1))
        ++lines;
    EXPECT_EQ(lines, 13u);  // 1..11, 221, 441
    EXPECT_NE(out.find("[course] runs 221 native pc 0040c150 flags 00000000\n"), std::string::npos);
    EXPECT_NE(out.find("[course] runs 441 native pc"), std::string::npos);
    EXPECT_EQ(out.find("[course] runs 12 "), std::string::npos);
}

// The leaves keep one occlusion query for the device they last drew on: a
// frame's leaves share it, and a renderer put in place of the old one (the
// same device or another) gets a query of its own.
TEST_F(CoursePasses, OneQueryPerDeviceUntilTheRendererIsReplaced) {
    for (int frame = 0; frame < 3; ++frame)
        for (std::uint32_t routine : {0x40C150u, 0x40C4A0u, 0x40C8D0u}) EXPECT_TRUE(leaf(routine, kRecord + 16));
    EXPECT_EQ(device.queries_made, 1u);
    native_course_pass_reset();
    renderer = std::make_unique<PcSceneRenderer>(device);
    EXPECT_TRUE(leaf(0x40C150, kRecord + 16));
    EXPECT_EQ(device.queries_made, 2u) << "a query of the replaced renderer is not reused";
    CourseDevice other;
    PcSceneRenderer second(other);
    EXPECT_TRUE(native_course_pass_leaf(*context, second, 0x40C150, kRecord + 16));
    EXPECT_EQ(other.queries_made, 1u);
    EXPECT_EQ(device.queries_made, 2u);
    EXPECT_EQ(stats().failures, 0u) << stats().last_failure;
}

TEST_F(CoursePasses, NoCourseSwitchDeclinesEverything) {
    setenv("VLR_NOCOURSE", "", 1);
    course_pass_switches_reread_for_tests();
    for (std::uint32_t routine :
         {0x40BF10u, 0x40C150u, 0x40C1B0u, 0x40C4A0u, 0x40C550u, 0x40C8D0u, 0x40CBC0u, 0x422820u, 0x422F20u})
        EXPECT_FALSE(leaf(routine));
    unsetenv("VLR_NOCOURSE");
    course_pass_switches_reread_for_tests();
    EXPECT_EQ(stats().runs, 0u);
}

}  // namespace
}  // namespace velora::platform
