#include "app/game_data.h"

namespace velora::runtime {

bool load_game_data(platform::NativeRuntimeContext*, platform::RetailAssetStore&, const std::string&, GameData&,
                    const LoadProgress&, unsigned& code, std::string& phase, std::string& error) {
    code = 3;
    phase = "embedded-metadata";
    error = "embedded event metadata (VLREVT2) is not available in this build";
    return false;
}

}  // namespace velora::runtime
