// The RaceAssignment.bin reader on arbitrary bytes.
#include <cstdint>
#include <string>

#include "install/race_asset_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::platform::RaceAssignmentPack pack;
    std::string error;
    // Both the verdict and the error text are ignored, so a refused input ends as a normal run.
    velora::platform::parse_race_assignment_pack(data, size, pack, &error);
    return 0;
}
