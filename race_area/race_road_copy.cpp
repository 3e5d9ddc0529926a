// The road table copy into the three road blocks, apart from the loading so
// that it stands on its own.
#include <cstring>
#include <stdexcept>

#include "race_area/race_road_tables.h"

namespace velora::platform {

std::uint32_t race_road_table_copy(std::array<std::vector<std::uint8_t>, 3>& blocks, std::uint32_t& requests,
                                   std::uint32_t& bytes, const std::string& name, const std::uint8_t* payload,
                                   std::uint64_t length, std::uint8_t region, std::uint32_t offset) {
    std::vector<std::uint8_t>& block = blocks[region == 0 ? 0 : region == 1 ? 1 : 2];
    // In 64 bits: an offset near the top of the range must not wrap back
    // into the block.
    if (static_cast<std::uint64_t>(offset) + length > block.size())
        throw std::runtime_error("road table " + name + " (" + std::to_string(length) + " bytes) overruns its region");
    if (length != 0) std::memcpy(block.data() + offset, payload, static_cast<std::size_t>(length));
    const std::uint32_t handle = requests + 2;
    ++requests;
    bytes += static_cast<std::uint32_t>(length);
    return handle;
}

}  // namespace velora::platform
