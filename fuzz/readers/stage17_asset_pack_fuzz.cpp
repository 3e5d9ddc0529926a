// The stage-17 pack reader on any bytes; the first byte chooses whether the
// payload CRC is fixed up, so the checks behind it are reached too.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/readers/fuzz_support.h"
#include "install/exe_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fix = velora::fuzz::take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    std::uint32_t crc = 0;
    if (fix && bytes.size() >= 32 && velora::fuzz::crc_of(bytes, 32, bytes.size() - 32, crc))
        velora::fuzz::put(bytes, 24, crc);
    velora::platform::Stage17AssetPack pack;
    std::string error;
    velora::platform::parse_stage17_asset_pack(bytes.data(), bytes.size(), pack, &error);
    return 0;
}
