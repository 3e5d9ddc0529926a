// The differential harness over draw lists: a candidate that draws one call
// more or less than the reference is reported, one that draws alike is not,
// and each run starts from the list as the caller held it.
#include "bridge/diff_harness.h"
#include "render/pc_vehicle_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;

struct DrawListDiff : ::testing::Test {
    PcRaceMemory memory;
    std::array<std::uint8_t, 256> arena{};
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    PcVehicleDrawList draws = {PcVehicleDrawCall{kDrawPassDefaults, 0, {}, {}}};
    PcRaceContext context{memory, stack, [](const PcRaceCall&) -> std::uint32_t { return 0; }, &draws};

    static RaceDiffImplementation drawing(std::uint32_t calls, std::uint32_t routine = kDrawQueueFlush) {
        return [calls, routine](PcRaceContext& c) {
            for (std::uint32_t i = 0; i < calls; ++i) c.draws->push_back(PcVehicleDrawCall{routine, 0, {}, {}});
        };
    }
};

TEST_F(DrawListDiff, ACandidateDrawingAnotherCountIsReported) {
    const struct {
        std::uint32_t reference, candidate;
        const char* report;
    } cases[] = {
        {1, 1, ""},
        {2, 1, "[diff draws] run 1: draws: reference 3 candidate 2\n"},
        {1, 2, "[diff draws] run 1: draws: reference 2 candidate 3\n"},
        {0, 1, "[diff draws] run 1: draws: reference 1 candidate 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reference) + " against " + std::to_string(c.candidate));
        race_diff_reset_for_tests();
        std::size_t seen = 0;
        // The candidate starts from the caller's one call, not from the
        // reference's list.
        const RaceDiffImplementation candidate = [&](PcRaceContext& ctx) {
            seen = ctx.draws->size();
            drawing(c.candidate)(ctx);
        };
        testing::internal::CaptureStderr();
        const std::size_t differences = race_diff_run(context, "draws", drawing(c.reference), candidate, {});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.report);
        EXPECT_EQ(differences, *c.report != '\0' ? 1u : 0u);
        EXPECT_EQ(seen, 1u);
        // And the caller's list is as it held it afterwards.
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].routine, kDrawPassDefaults);
    }
}

TEST_F(DrawListDiff, TheCountAndTheCutAreTheListsOwn) {
    PcVehicleDrawList list(5);
    EXPECT_EQ(pc_vehicle_draw_count(list), 5u);
    pc_vehicle_draw_truncate(list, 7);  // never grows it
    EXPECT_EQ(list.size(), 5u);
    pc_vehicle_draw_truncate(list, 2);
    EXPECT_EQ(list.size(), 2u);
}

}  // namespace
