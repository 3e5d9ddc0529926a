// The robots' guest blocks held in the context, and the game image's robots
// data they start from.
#include "install/exe_image.h"
#include "runtime/race_records.h"

namespace velora::platform {

std::array<std::uint8_t, PcRaceRobotState::kDataBytes> RaceRobotsDataImage{};

namespace {
const ExeCopy copy_robots_data(RaceRobotsDataImage.data(), PcRaceRobotState::kData, PcRaceRobotState::kDataBytes);
}  // namespace

// Built in this order; a failed allocation frees what was built and passes on.
PcRaceRobotState::PcRaceRobotState()
    : globals(kGlobalBytes, 0), works(kWorkBytes, 0), data(RaceRobotsDataImage.begin(), RaceRobotsDataImage.end()) {}

}  // namespace velora::platform
