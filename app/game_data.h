// The data sets that the native game needs before its first frame, loaded
// once by main after the executable image is installed.
#pragma once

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

// Loads every data set in its fixed order into the context; the first
// failure stops with its exit code, phase name and error text. The loading
// steps are not built yet: the first one (the embedded event metadata,
// code 3) fails and nothing is attached.
bool load_game_data(platform::NativeRuntimeContext* context, platform::RetailAssetStore& store,
                    const std::string& root, GameData& data, const LoadProgress& progress, unsigned& code,
                    std::string& phase, std::string& error);

}  // namespace velora::runtime
