// The race area's road table copy: the first byte is the region (bit 7:
// the file was compressed, so the payload starts with its size word), the
// next four the offset, the rest the file; it becomes a loader image and its
// payload is copied into three blocks of the road arena's sizes, twice, so
// the second handle follows the first.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "race_area/race_area_leaves.h"
#include "race_area/race_road_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    if (size < 5) return 0;
    const std::uint8_t region = data[0] & 0x7F;
    const bool sized = (data[0] & 0x80) != 0;
    std::uint32_t offset = 0;
    std::memcpy(&offset, data + 1, 4);
    const std::vector<std::uint8_t> file(data + 5, data + size);
    std::vector<std::uint8_t> image;
    std::string error;
    if (!race_area_loader_image(file, sized, 0, 4, image, error)) return 0;
    // The race area's three blocks at their sizes.
    std::array<std::vector<std::uint8_t>, 3> blocks{std::vector<std::uint8_t>(24864), std::vector<std::uint8_t>(8288),
                                                    std::vector<std::uint8_t>(21648)};
    std::uint32_t requests = 0, bytes = 0;
    for (int i = 0; i < 2; ++i) {
        try {
            race_road_table_copy(blocks, requests, bytes, "fuzz", image.data(), image.size() - 8, region, offset);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
