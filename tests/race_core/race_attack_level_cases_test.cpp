// The result level table that the bulk set's translation of the race
// attack also runs, through the native variant's control.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "race/race_core.h"
#include "race_core/race_variants.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/race_attack_level_cases.h"

namespace velora::platform {
namespace {

// Seeds variant 9 in state 5 with a row's level and place, invokes 0x4B0780 once, then compares
// the grade left behind with the row's expected value.
TEST(RaceAttackLevelCases, TheNativeControlMovesTheLevelAsTheTableSays) {
    for (const auto& c : test_support::kRaceAttackLevelCases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.level << " place " << c.place);
        // A fresh context per row keeps the grade and state left by one row out of the next.
        auto context = std::make_unique<NativeRuntimeContext>();
        std::array<std::uint8_t, 64 * 8> arena{};
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 8};
        Variant9& v = variant9(*context);
        context->race.manager.variant9_state = 5;
        v.set_block_word(0x686258, 0);
        v.set_block_word(0x686254, 1);
        v.grade = c.level;
        context->frontend.g_7804b0[3126] = static_cast<std::uint8_t>(c.place);
        native_race_variant_invoke(*context, 0x4B0780, stack);
        // An EXPECT does not stop the row, so the grade and state are still compared after a
        // reported failure.
        EXPECT_EQ(native_race_variants(*context).failure, "");
        EXPECT_EQ(v.grade, c.after);
        // State 5 must advance to 6 for every row, whatever happens to the level.
        EXPECT_EQ(context->race.manager.variant9_state, 6u);
    }
}

}  // namespace
}  // namespace velora::platform
