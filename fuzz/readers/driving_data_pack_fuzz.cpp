// The driving data reader on any bytes; the first byte chooses whether the
// five section CRCs are fixed up. Every view of an accepted pack is taken.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/readers/fuzz_support.h"
#include "install/driving_data.h"
#include "install/exe_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fix = velora::fuzz::take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    if (fix) {
        const std::uint32_t at[5] = {192, 10072, 10312, 10960, 11608};
        const std::uint32_t length[5] = {9880, 240, 648, 648, 1024};
        for (int s = 0; s < 5; ++s) {
            std::uint32_t crc = 0;
            if (velora::fuzz::crc_of(bytes, at[s], length[s], crc)) velora::fuzz::put(bytes, 136 + 4 * s, crc);
        }
    }
    velora::platform::DrivingDataPack pack;
    std::string error;
    if (!velora::platform::parse_driving_data_pack(bytes.data(), bytes.size(), pack, &error)) return 0;
    std::vector<std::uint8_t> view(velora::platform::kDrivingColumnBytes);
    for (std::uint32_t table = 0; table < 5; ++table)
        for (std::uint32_t car = 0; car < 16; ++car)
            velora::platform::copy_driving_parameter_view(pack, table, car, view.data(), view.size());
    return 0;
}
