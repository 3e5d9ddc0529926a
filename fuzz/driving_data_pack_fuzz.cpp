// The driving data reader on arbitrary bytes; every view of an accepted
// pack is taken.
#include <cstdint>
#include <string>
#include <vector>

#include "install/driving_data.h"
#include "install/exe_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::platform::DrivingDataPack pack;
    std::string error;
    if (!velora::platform::parse_driving_data_pack(data, size, pack, &error)) return 0;
    std::vector<std::uint8_t> view(velora::platform::kDrivingColumnBytes);
    for (std::uint32_t table = 0; table < 5; ++table)
        for (std::uint32_t car = 0; car < 16; ++car)
            velora::platform::copy_driving_parameter_view(pack, table, car, view.data(), view.size());
    return 0;
}
