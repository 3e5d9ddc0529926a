// The fuzz build has no network module: its memory reads answer 0, as they
// do in the program before the first network tick.
#include <cstdint>

#include "network/pc_network_services.h"

namespace velora::platform {

std::uint32_t native_network_u32(std::uint32_t) { return 0; }
std::uint8_t native_network_u8(std::uint32_t) { return 0; }

}  // namespace velora::platform
