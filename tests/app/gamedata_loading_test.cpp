// Loading the game data: the step order with each step's exit code and
// phase, where the load stops, what it reports, and the real steps over
// synthetic installations and images.
#include "app/game_data.h"
#include "runtime/native_runtime_context.h"
#include "install/exe_packs.h"
#include "support/course_builder.h"
#include "support/pack_writers_exe.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velora;
using runtime::GameDataLoad;
using runtime::GameDataStep;

struct Expected {
    unsigned code;
    const char* phase;
};
// The order the context's attach operations need, with the exit code and
// phase that main reports for each.
constexpr Expected kExpected[] = {
    {3, "embedded-metadata"}, {4, "frontend-data"},   {7, "retail-loader"},
    {9, "retail-course"},     {15, "embedded-stage17"}, {16, "retail-races"},
    {17, "retail-beac-world"}, {10, "retail-course-collision"}, {12, "embedded-driving"},
};

TEST(GameDataSteps, OrderCodesAndPhases) {
    const auto& steps = runtime::game_data_steps();
    ASSERT_EQ(steps.size(), std::size(kExpected));
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].code, kExpected[i].code);
        EXPECT_STREQ(steps[i].phase, kExpected[i].phase);
    }
}

// Steps that record their run and fail at a chosen index.
std::vector<std::size_t> g_ran;
std::size_t g_fail_at = 0;
template <std::size_t I>
bool fake_step(GameDataLoad& load) {
    g_ran.push_back(I);
    if (I != g_fail_at) return true;
    load.error = "step " + std::to_string(I) + " refused";
    return false;
}
template <std::size_t... I>
std::array<GameDataStep, sizeof...(I)> fake_steps(std::index_sequence<I...>) {
    const auto& real = runtime::game_data_steps();
    return {GameDataStep{&fake_step<I>, real[I].code, real[I].phase}...};
}

struct GameDataRun : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    platform::RetailAssetStore store;
    std::string root = "/installation";
    runtime::GameData data;
    std::string error;
    std::vector<std::string> progress_lines;
    runtime::LoadProgress progress = [this](const std::string& text) { progress_lines.push_back(text); };
    unsigned code = 0;
    std::string phase;
};

TEST_F(GameDataRun, FirstFailureStopsTheLoadWithItsCodeAndPhase) {
    const auto steps = fake_steps(std::make_index_sequence<runtime::kGameDataSteps>());
    for (std::size_t k = 0; k < runtime::kGameDataSteps; ++k) {
        SCOPED_TRACE(k);
        g_ran.clear();
        g_fail_at = k;
        progress_lines.clear();
        GameDataLoad load{*context, store, root, data, error};
        EXPECT_FALSE(runtime::run_game_data_steps(steps.data(), steps.size(), load, progress, code, phase));
        EXPECT_EQ(code, kExpected[k].code);
        EXPECT_EQ(phase, kExpected[k].phase);
        EXPECT_EQ(error, "step " + std::to_string(k) + " refused");
        EXPECT_EQ(g_ran.size(), k + 1);  // nothing after the failing step ran
        // Only the frontend data reports its own failure.
        if (k == 1) {
            ASSERT_EQ(progress_lines.size(), 1u);
            EXPECT_EQ(progress_lines[0], "Frontend data failed: step 1 refused\n");
        } else {
            EXPECT_TRUE(progress_lines.empty());
        }
    }
    g_ran.clear();
    g_fail_at = runtime::kGameDataSteps;
    GameDataLoad load{*context, store, root, data, error};
    EXPECT_TRUE(runtime::run_game_data_steps(steps.data(), steps.size(), load, progress, code, phase));
    EXPECT_EQ(g_ran.size(), runtime::kGameDataSteps);
}

TEST_F(GameDataRun, FrontendDataFailureWithoutProgressCallableThrows) {
    const auto steps = fake_steps(std::make_index_sequence<runtime::kGameDataSteps>());
    g_fail_at = 1;
    GameDataLoad load{*context, store, root, data, error};
    EXPECT_THROW(runtime::run_game_data_steps(steps.data(), steps.size(), load, runtime::LoadProgress(), code, phase),
                 std::bad_function_call);
}

TEST_F(GameDataRun, WithoutAnInstalledImageTheEmbeddedMetadataIsMissing) {
    EXPECT_FALSE(runtime::load_game_data(*context, store, root, data, progress, code, phase, error));
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(phase, "embedded-metadata");
    EXPECT_EQ(error, "event metadata size mismatch");
    EXPECT_EQ(data.metadata_label, "VLRPCGTDW.EXE/event+mode tables");
}

struct GameDataWithImage : GameDataRun {
    void SetUp() override {
        std::string image_error;
        ASSERT_TRUE(test_support::install_default_synthetic_image(&image_error)) << image_error;
    }
};

TEST_F(GameDataWithImage, InstallationWithoutFrontendFilesStopsAtTheFrontendData) {
    test_support::OpenedInstall install;
    EXPECT_FALSE(runtime::load_game_data(*context, install.store, install.install.root(), data, progress, code, phase,
                                         error));
    EXPECT_EQ(code, 4u);
    EXPECT_EQ(phase, "frontend-data");
    EXPECT_FALSE(error.empty());
    ASSERT_EQ(progress_lines.size(), 1u);
    EXPECT_EQ(progress_lines[0], "Frontend data failed: " + error + "\n");
    // The event metadata went into the context first.
    EXPECT_EQ(context->mode_table.size(), platform::kGameModeCount);
}

TEST_F(GameDataWithImage, SingleStepsRefuseWhatTheRuntimeCannotUse) {
    test_support::OpenedInstall install;
    const auto& steps = runtime::game_data_steps();
    GameDataLoad load{*context, install.store, install.install.root(), data, error};
    struct Case {
        std::size_t step;
        std::function<void()> prepare;
        std::string error;  // empty: any text
    };
    const Case cases[] = {
        // The loader's core resources are not in a bare installation.
        {2, [] {}, "retail loader core resources are incomplete"},
        // A course record file one byte too long.
        {3, [&] { install.install.write("Scripts/bin/csc_data_cvt.bin", std::vector<std::uint8_t>(1821, 0)); }, ""},
        // A races file that is no race table, and no race assignment file.
        {5, [&] { install.install.write("Scripts/bin/Races.bin", std::vector<std::uint8_t>(16, 0)); }, ""},
        // A world source without its collision entry.
        {7, [&] { data.world_source = platform::WorldSourcePack{}; }, "world source has no collision entry"},
        // The player's vehicle cannot be configured from the driving data
        // without a course world to drive on.
        {8, [] {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        c.prepare();
        error.clear();
        EXPECT_FALSE(steps[c.step].run(load));
        if (!c.error.empty()) { EXPECT_EQ(error, c.error); }
        else EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(data.loader_label.empty());
    EXPECT_TRUE(data.course_label.empty());
    EXPECT_TRUE(data.driving_label.empty());
    EXPECT_EQ(data.races_path, install.install.root() + "/Scripts/bin/Races.bin");
}

// The driving-data step over a ready course world: the image's driving data
// configures the player's car; a column without mass fails the step with
// the configuration's own text.
TEST_F(GameDataWithImage, DrivingDataStepConfiguresThePlayersCar) {
    test_support::OpenedInstall install;
    const auto& steps = runtime::game_data_steps();
    const test_support::BuiltCourseLane lane = test_support::build_course_lane(test_support::flat_and_sloped_lane());
    ASSERT_TRUE(data.course_world.admit_lane(0, lane.block.data(), lane.block.size(), {}, &error)) << error;
    ASSERT_TRUE(data.course_world.set_transform(0, platform::course_world_identity_transform(), &error)) << error;
    GameDataLoad load{*context, install.store, install.install.root(), data, error};

    test_support::DrivingPlan plan = test_support::default_driving_plan();
    const float zero = 0.0f;
    std::memcpy(plan.arena.data() + 4 * test_support::kWellFormedCarColumn, &zero, 4);  // row 0: mass
    const std::vector<std::uint8_t> massless = test_support::write_driving_pack(plan);
    const std::uint8_t* const published = platform::EmbeddedDrivingData;
    platform::EmbeddedDrivingData = massless.data();
    error.clear();
    EXPECT_FALSE(steps[8].run(load));
    platform::EmbeddedDrivingData = published;
    EXPECT_EQ(error, "invalid retail rigid-body mass/inertia");
    EXPECT_EQ(context->game_mode.gameplay_attached, 0);
    EXPECT_TRUE(data.driving_label.empty());

    error.clear();
    EXPECT_TRUE(steps[8].run(load)) << error;
    EXPECT_EQ(context->game_mode.gameplay_attached, 1);
    EXPECT_EQ(context->game_mode.driving_data, &data.driving_pack);
    EXPECT_EQ(data.driving_label, "VLRPCGTDW.EXE/driving tables");
}

}  // namespace
