// The course pack reader on arbitrary bytes; an accepted pack is copied and
// moved, and its entries must keep pointing at its own descriptors.
#include <cstdint>
#include <string>
#include <cstdlib>
#include <utility>

#include "install/exe_packs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::platform::CourseAssetPack pack;
    std::string error;
    if (!velora::platform::parse_course_asset_pack(data, size, pack, &error)) return 0;
    velora::platform::CourseAssetPack copy(pack);
    velora::platform::CourseAssetPack moved(std::move(copy));
    for (std::size_t i = 0; i < moved.descriptors.descriptor_count; ++i) {
        if (moved.descriptors.entries[i].image != moved.descriptors.images[i].data()) std::abort();
    }
    return 0;
}
