// The data sets that the native game needs before its first frame, loaded
// once by main after the executable image is installed. Each is attached to
// the runtime context in the order its attach operation expects; the owned
// data stays here for the whole run.
#pragma once

#include "frontend/font_pack.h"
#include "install/course_collision.h"
#include "install/course_world.h"
#include "install/driving_data.h"
#include "install/exe_packs.h"
#include "install/gui_pack.h"
#include "install/race_asset_packs.h"
#include "install/world_source_pack.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velora::platform {
struct NativeRuntimeContext;
struct RetailAssetStore;
}  // namespace velora::platform

namespace velora::runtime {

struct GameData {
    std::vector<std::uint8_t> start_loading;  // the START loading pack
    platform::FrontendFontPack font_pack;
    platform::GameUiPack kova_fe;  // 224 scenes
    platform::GameUiPack etc;      // 319 scenes
    platform::CourseAssetPack course_pack;
    platform::Stage17AssetPack stage17_pack;
    platform::RaceAssetPack race_pack;
    platform::RaceAssignmentPack race_assignment;
    platform::WorldSourcePack world_source;
    platform::CourseCollisionPack course_collision;
    platform::CourseWorldRuntime course_world;
    platform::DrivingDataPack driving_pack;
    // Source labels of the start-up report.
    std::string metadata_label;
    std::string loader_label;
    std::string course_label;
    std::string stage17_label;
    std::string driving_label;
    std::string races_path;
    std::string race_assignment_path;
    std::string world_source_label;
    std::string course_collision_path;
};

using LoadProgress = std::function<void(const std::string&)>;

// What one step works on.
struct GameDataLoad {
    platform::NativeRuntimeContext& context;
    platform::RetailAssetStore& store;
    const std::string& root;
    GameData& data;
    std::string& error;
};

struct GameDataStep {
    bool (*run)(GameDataLoad& load);
    unsigned code;
    const char* phase;
};

inline constexpr std::size_t kGameDataSteps = 9;
// The steps in their order, each with its exit code and phase name.
const std::array<GameDataStep, kGameDataSteps>& game_data_steps();

// Runs `steps` in order; the first failure stops with its code and phase.
// A failed frontend-data step is also reported through `progress` (an empty
// `progress` then throws std::bad_function_call). Nothing is retried or
// undone.
bool run_game_data_steps(const GameDataStep* steps, std::size_t count, GameDataLoad& load,
                         const LoadProgress& progress, unsigned& code, std::string& phase);

// The system's loading: run_game_data_steps over game_data_steps().
bool load_game_data(platform::NativeRuntimeContext& context, platform::RetailAssetStore& store,
                    const std::string& root, GameData& data, const LoadProgress& progress, unsigned& code,
                    std::string& phase, std::string& error);

}  // namespace velora::runtime
