// The stage-17 pack reader on arbitrary bytes.
#include <cstdint>
#include <string>

#include "install/exe_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::platform::Stage17AssetPack pack;
    std::string error;
    velora::platform::parse_stage17_asset_pack(data, size, pack, &error);
    return 0;
}
