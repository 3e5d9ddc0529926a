// The course pack reader on any bytes; the first byte chooses whether the
// table and blob CRCs are fixed up. An accepted pack is copied and moved,
// and its entries must keep pointing at its own descriptors.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/readers/fuzz_support.h"
#include "install/exe_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fix = velora::fuzz::take_fixup_flag(data, size);
    std::vector<std::uint8_t> bytes(data, data + size);
    if (fix && bytes.size() >= 48) {
        std::uint32_t crc = 0;
        const std::uint32_t table = velora::fuzz::word(bytes, 16);
        if (velora::fuzz::crc_of(bytes, 48, table, crc)) velora::fuzz::put(bytes, 24, crc);
        if (velora::fuzz::crc_of(bytes, 48ull + table, velora::fuzz::word(bytes, 20), crc))
            velora::fuzz::put(bytes, 28, crc);
    }
    velora::platform::CourseAssetPack pack;
    std::string error;
    if (!velora::platform::parse_course_asset_pack(bytes.data(), bytes.size(), pack, &error)) return 0;
    velora::platform::CourseAssetPack copy(pack);
    velora::platform::CourseAssetPack moved(std::move(copy));
    for (std::size_t i = 0; i < moved.descriptors.descriptor_count; ++i) {
        if (moved.descriptors.entries[i].image != moved.descriptors.images[i].data()) std::abort();
    }
    return 0;
}
