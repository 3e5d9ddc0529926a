// parse_loader_asset_pack on any bytes.
#include "fuzz/readers/fuzz_support.h"
#include "install/loader_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fix = velora::fuzz::take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    if (fix && bytes.size() >= 64) {
        const std::uint32_t count = velora::fuzz::word(bytes, 16);
        for (std::uint64_t i = 0; i < count && 64 + 32 * i + 32 <= bytes.size(); ++i) {
            const std::uint64_t r = 64 + 32 * i;
            std::uint32_t crc;
            if (velora::fuzz::crc_of(bytes, velora::fuzz::word(bytes, r + 8), velora::fuzz::word(bytes, r + 12), crc))
                velora::fuzz::put(bytes, r + 16, crc);
        }
    }
    velora::platform::LoaderAssetPack pack;
    std::string error;
    if (velora::platform::parse_loader_asset_pack(bytes.data(), bytes.size(), pack, &error)) {
        velora::platform::find_loader_asset(pack, 186, 2);
    }
    return 0;
}
